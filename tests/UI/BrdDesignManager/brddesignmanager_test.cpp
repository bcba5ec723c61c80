// The board design manager panel in a board editor window: its form, the mirroring of
// the chosen rows into the drawing and the canvas, and the editing slots with the
// board they leave and the undo steps they open.
#include "panel_board.h"

#include "UI/BrdDesignManager/boarddesignmanageroptions.h"
#include "UI/Common/designmanagerfiltertab.h"
#include "application_sheet.h"
#include "beep_count.h"
#include "controls/iconset.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialog_driver.h"
#include "geometry/units.h"
#include "model/o_grid.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "process_runner.h"
#include "editor/runcommandbycode.h"
#include "routing/quickrouteengine.h"
#include "scoped_environment.h"
#include "screenshot.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using PanelBoard::tPanelBoard;

// Gives the XML text of one board object. The slot tests search it for marks such as a via element
// or a layer attribute, so what an edit left behind is read from the board's own output and not
// from the panel's lists.
QString XmlOf(const oAny* object)
{
  return EditBoard::XmlOf(object);
}

TEST(BrdDesignManagerPanel, FormNamesTitlesAndStartState)
{
  tPanelBoard b;
  BrdDesignManager* panel = b.panel;
  ASSERT_TRUE(panel);
  EXPECT_EQ(b.dock->widget(), panel);
  EXPECT_EQ(panel->objectName(), QStringLiteral("BrdDesignManager"));
  EXPECT_EQ(panel->sizeHint(), QSize(300, 600));
  EXPECT_EQ(panel->GetMode(), BrdDesignManager::Mode::Browser);
  EXPECT_EQ(panel->GetView(), BrdDesignManager::PCBComponents);
  EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().componentPage);
  EXPECT_TRUE(panel->findChild<QToolBar*>(QStringLiteral("ModeBar")));
  EXPECT_TRUE(panel->findChild<QToolBar*>(QStringLiteral("OptionsBar")));
  // The two options below are globals, not members of the panel, and several mirror tests set them
  // without setting them back. The expectations hold only while both are off when this test
  // starts.
  EXPECT_FALSE(panel->SelectAction()->isChecked());
  EXPECT_FALSE(BoardSelectInDesignEnabled);
  EXPECT_FALSE(BoardZoomToSelectionEnabled);
  const struct {
    DesignManagerSectionView* section;
    const char* name;
    const char* title;
  } sections[] = {{b.form().sectionComponentClass, "sectionComponentClass", "Device Sets"},
                  {b.form().sectionComponent, "sectionComponent", "Devices"},
                  {b.form().sectionComponentItem, "sectionComponentItem", "Items"},
                  {b.form().sectionNetClass, "sectionNetClass", "Net Classes"},
                  {b.form().sectionNet, "sectionNet", "Signals"},
                  {b.form().sectionNetItem, "sectionNetItem", "Items"},
                  {b.form().sectionGroup, "sectionGroup", "Groups"},
                  {b.form().sectionGroupItem, "sectionGroupItem", "Items"}};
  // Three sections share the title "Items", so only the object name tells them apart. It is also
  // the name printed when a title or a source model is wrong.
  for (const auto& s : sections) {
    EXPECT_EQ(s.section->objectName(), QLatin1String(s.name));
    EXPECT_EQ(s.section->Title(), QLatin1String(s.title)) << s.name;
    EXPECT_TRUE(s.section->SourceModel()) << s.name;
  }
  const QComboBox* selector = b.form().viewOptionsDrop;
  ASSERT_EQ(selector->count(), 3);
  EXPECT_EQ(selector->itemText(1), QStringLiteral("Signals"));
  EXPECT_TRUE(b.form().btnHelp->text().isEmpty());
  // The devices list the board's elements once the first device set was chosen.
  EXPECT_EQ(b.form().sectionComponent->TreeView()->model()->rowCount(), 5);
  // The helper of the Groups view can be asked for while the devices are showing, so it does not
  // depend on its view having been opened first.
  EXPECT_EQ(b.helper(BrdDesignManager::PCBGroups)->ModeName(), QStringLiteral("GroupMode"));
  EXPECT_EQ(b.form().filterPage->GetOwner(), panel);
  EXPECT_TRUE(b.form().filterPage->IsInitialised());
}

TEST(BrdDesignManagerPanel, ModesAndViewsFollowTheSelectorAndTheModeBar)
{
  tPanelBoard b;
  BrdDesignManager* panel = b.panel;
  // The selector lists devices, signals and groups in that order, so index 2 is the Groups view
  // and, as the first test reads it, index 1 is Signals.
  b.form().viewOptionsDrop->setCurrentIndex(2);
  EXPECT_EQ(panel->GetView(), BrdDesignManager::PCBGroups);
  EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().groupsPage);
  panel->FilterAction()->trigger();
  EXPECT_EQ(panel->GetMode(), BrdDesignManager::Mode::Filter);
  EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().filterPage);
  EXPECT_TRUE(b.form().viewOptionsDrop->isHidden());
  // Outside Browser mode the view stays; Browser shows it again.
  panel->SetView(BrdDesignManager::PCBNets);
  EXPECT_EQ(panel->GetView(), BrdDesignManager::PCBGroups);
  // The request for PCBNets made in Filter mode was dropped and not kept for later, so the way
  // back to Browser leads to the groups page and the selector still says Groups.
  panel->BrowserAction()->trigger();
  EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().groupsPage);
  EXPECT_EQ(b.form().viewOptionsDrop->currentText(), QStringLiteral("Groups"));
  // None is not a view of its own. Asking for it falls back to the devices, whatever was shown
  // before; here it was the groups.
  panel->SetView(BrdDesignManager::None);
  EXPECT_EQ(panel->GetView(), BrdDesignManager::PCBComponents);
  panel->SlotViewOptionChanged(QStringLiteral("Nothing"));
  EXPECT_EQ(panel->GetView(), BrdDesignManager::PCBComponents);
}

TEST(BrdDesignManagerPanel, SwitchingDevicesAndSignalsKeepsTheSectionHeights)
{
  tPanelBoard b;
  // The dock gets a real size and is shown before any heights are set, because a splitter that was
  // never laid out has no heights worth comparing.
  b.dock->resize(300, 900);
  b.dock->show();
  tPanelBoard::Settle();
  BrdDesignManager* panel = b.panel;
  const QList<int> chosen{100, 200, 300};
  b.form().splitterComponent->setSizes(chosen);
  // The heights are read back instead of being compared with 100, 200, 300: a QSplitter shares out
  // the space it has in proportion to the sizes it is given, so the real numbers depend on the
  // height of the dock.
  const QList<int> devices = b.form().splitterComponent->sizes();
  panel->SetView(BrdDesignManager::PCBNets);
  EXPECT_EQ(b.form().splitterNet->sizes(), devices);
  // Read before the signals get other heights, to show that the groups' splitter does not take
  // them over in the switch that follows.
  const QList<int> groups = b.form().splitterGroup->sizes();
  b.form().splitterNet->setSizes({300, 200, 100});
  const QList<int> signalSizes = b.form().splitterNet->sizes();
  panel->SetView(BrdDesignManager::PCBGroups);
  EXPECT_EQ(b.form().splitterGroup->sizes(), groups);
  // Coming from the groups, the devices still have the heights of the first step. The 300, 200,
  // 100 given to the signals reaches neither the groups nor, by way of them, the devices.
  panel->SetView(BrdDesignManager::PCBComponents);
  EXPECT_EQ(b.form().splitterComponent->sizes(), devices);
  EXPECT_EQ(b.form().splitterNet->sizes(), signalSizes);
}

// The Types submenu of an item section: its entries and the type filter they set.
TEST(BrdDesignManagerHelpers, TheTypesMenuFiltersTheItemSection)
{
  tPanelBoard b;
  b.ChooseSignals({b.Signal("S1")});
  DesignAspectHelper* helper = b.helper(BrdDesignManager::PCBNets);
  DesignManagerSectionView* items = b.form().sectionNetItem;
  const DesignAspectHelper::ObjectTypeSet all = helper->ItemModel()->ShownTypes();
  // There is one checkable entry for each type the item model can show, so the size of the menu is
  // tied to the model's set and needs no number of its own.
  ASSERT_EQ(helper->TypeActions().size(), int(all.size()));
  // The submenu has no accessor used here, so it is found by its title among the submenus of the
  // section's context menu. If the title changed, types would stay null and the test would end at
  // the assertion below.
  ContextMenuTreeView::Menu* types = nullptr;
  for (ContextMenuTreeView::Menu* submenu : items->ContextMenu()->Submenus())
    if (submenu->GetPopup()->title() == QStringLiteral("Types"))
      types = submenu;
  ASSERT_TRUE(types);
  ASSERT_GE(types->Actions().size(), 2);
  EXPECT_EQ(types->Actions()[0]->GetAction()->text(), QStringLiteral("Show all types"));
  EXPECT_EQ(types->Actions()[1]->GetAction()->text(), QStringLiteral("Show only this type"));
  const int shown = items->TreeView()->model()->rowCount();
  EXPECT_EQ(shown, 4);  // two contact references, the wire, the via

  // Unchecking every type leaves nothing shown; "Show all types" brings all back.
  for (QAction* entry : helper->TypeActions().keys())
    entry->trigger();
  // The filter is held in two places, the helper and the section, and takes effect in the view's
  // row count. All three are looked at, since an update of one alone would leave the menu and the
  // list in disagreement.
  EXPECT_TRUE(helper->VisibleTypes().empty());
  EXPECT_TRUE(items->VisibleTypes().empty());
  EXPECT_EQ(items->TreeView()->model()->rowCount(), 0);
  // The entry's signal is emitted directly, without opening the popup. It carries the clicked row,
  // the selection model and a flag; showing all types needs no row, so an invalid index does.
  emit types->Actions()[0]->Triggered(QModelIndex(), nullptr, false);
  EXPECT_EQ(helper->VisibleTypes(), all);
  EXPECT_EQ(items->TreeView()->model()->rowCount(), shown);
  // The check marks have to come back with the types. Each entry toggles when it is triggered, so
  // a stale mark would make the next click do the opposite of what the menu shows.
  for (QAction* entry : helper->TypeActions().keys())
    EXPECT_TRUE(entry->isChecked());

  // "Show only this type" on the via's row.
  const QItemSelection via = PanelBoard::RowsOf(items->TreeView(), {b.ViaOf("S1")});
  // An empty selection has no first range, so the test must stop here before it asks for one.
  ASSERT_FALSE(via.isEmpty());
  emit types->Actions()[1]->Triggered(via.first().topLeft(), items->TreeView()->selectionModel(), false);
  // Of the four rows of S1 only the via's remains, and the set of visible types shrinks to that
  // one type.
  EXPECT_EQ(helper->VisibleTypes(), DesignAspectHelper::ObjectTypeSet{otVia});
  EXPECT_EQ(items->TreeView()->model()->rowCount(), 1);
  // An invalid row changes nothing.
  emit types->Actions()[1]->Triggered(QModelIndex(), nullptr, false);
  EXPECT_EQ(helper->VisibleTypes(), DesignAspectHelper::ObjectTypeSet{otVia});
}

TEST(BrdDesignManagerHelpers, ADoubleClickOpensThePropertiesOfWiresViasAndDevicesOnly)
{
  tPanelBoard b;
  // Returns the class name of the dialog that a double click on the object's row opens, or an
  // empty string if none came up. The signal is emitted by hand, so no mouse position or visible
  // row is needed.
  const auto opened = [&b](DesignManagerSectionView* section, oAny* object) {
    const QItemSelection rows = PanelBoard::RowsOf(section->TreeView(), {object});
    EXPECT_FALSE(rows.isEmpty());
    // The ASSERT macros of GoogleTest return without a value and so cannot be used in a lambda
    // that returns a string. The failure is recorded by EXPECT and the lambda leaves before it
    // touches the missing row.
    if (rows.isEmpty())
      return QString();
    QString dialogClass;
    cModalDriver driver(5000);
    // The handler has to be queued before the double click: a modal dialog keeps the emit from
    // returning until something closes it. The handler notes the class and closes the dialog, so
    // dialogClass is filled by the time the emit comes back.
    driver.Queue([&dialogClass](QWidget* dialog) {
      dialogClass = QString::fromLatin1(dialog->metaObject()->className());
      dialog->close();
    });
    emit section->TreeView()->doubleClicked(rows.first().topLeft());
    return dialogClass;
  };
  b.ChooseSignals({b.Signal("S1")});
  EXPECT_EQ(opened(b.form().sectionNetItem, b.WireOn("S1", 1)), QStringLiteral("cMenuObjectProperties"));
  EXPECT_EQ(opened(b.form().sectionNetItem, b.ViaOf("S1")), QStringLiteral("cMenuObjectProperties"));
  EXPECT_EQ(opened(b.form().sectionNetItem, b.ContactRef("S1", "E1")), QString());
  b.panel->SetView(BrdDesignManager::PCBComponents);
  EXPECT_EQ(opened(b.form().sectionComponent, b.Element("E1")), QStringLiteral("cMenuObjectProperties"));
  // The items section lists the contacts of the chosen devices, so E1 has to be chosen before its
  // contact can have a row to click.
  b.Choose(b.form().sectionComponent, {b.Element("E1")});
  EXPECT_EQ(opened(b.form().sectionComponentItem, b.Contact("E1", "2")), QString());
}

TEST(BrdDesignManagerHelpers, GroupMembersWaitForTheNextOrdinaryStepAfterAnUndo)
{
  tPanelBoard b;
  // The lists follow edits at once only while the dock shows them. With a hidden dock the changes
  // would wait, and the checks after each step would look at old rows.
  b.ShowDock();
  b.panel->SetView(BrdDesignManager::PCBGroups);
  oBoardGroup* g1 = b.board()->FindGroup(QStringLiteral("G1"));
  ASSERT_TRUE(g1);
  b.Choose(b.form().sectionGroup, {g1});
  QAbstractItemView* items = b.form().sectionGroupItem->TreeView();
  const auto listed = [&](const char* element) { return !PanelBoard::RowsOf(items, {b.Element(element)}).isEmpty(); };
  ASSERT_TRUE(listed("E1"));

  b.drawing()->BeginUndoStep(QStringLiteral("join"));
  g1->AddObjects({b.Element("E2")});
  b.drawing()->EndUndoStep();
  EXPECT_TRUE(listed("E2"));
  // The undo takes E2 out of the group but not out of the drawing, so its old row still stands for
  // an existing object. That is why the list may lag behind here without doing harm.
  b.Undo();
  EXPECT_FALSE(g1->Contains(b.Element("E2")));
  EXPECT_TRUE(listed("E2")) << "an undo leaves the members as they were listed";
  // The next ordinary step lists the chosen group's members anew.
  oWire* wire = b.WireOn("S3", 1);
  b.drawing()->BeginUndoStep(QStringLiteral("width"));
  b.drawing()->ModifyObject(wire, [wire] { wire->width += EditBoard::Mm(0.1); });
  b.drawing()->EndUndoStep();
  EXPECT_FALSE(listed("E2"));
  EXPECT_TRUE(listed("E1"));

  // A member that a redo takes out of the drawing loses its row at once.
  b.Type(QStringLiteral("DELETE E1"));
  EXPECT_FALSE(b.Element("E1"));
  b.Undo();
  ASSERT_TRUE(b.Element("E1"));
  // Clearing the choice and taking G1 again lists the members afresh, so that E1 has a row for
  // certain before the redo is to remove it.
  b.Choose(b.form().sectionGroup, {});
  b.Choose(b.form().sectionGroup, {g1});
  // The pointer is kept from before the redo, since a lookup by name finds nothing once E1 has
  // left the drawing, and the row search below needs something to look for.
  oElement* e1 = b.Element("E1");
  ASSERT_FALSE(PanelBoard::RowsOf(items, {e1}).isEmpty());
  b.canvas().GetUndoHandler().Redo(true);
  EXPECT_FALSE(b.Element("E1"));
  EXPECT_TRUE(PanelBoard::RowsOf(items, {e1}).isEmpty());
}

TEST(BrdDesignManagerHelpers, AfterAnUndoTheMembersViewTakesNewColumnsOnlyWhenTheyChanged)
{
  // G1 holds E1. Before the undo, the undone step joins E2, so that the rebuild after
  // the next ordinary step finds E1 alone again; in the second case a step joins a wire
  // of S3 before, so that the rebuild finds a device and a wire, whose columns differ
  // from the device's alone.
  for (bool wireJoins : {false, true}) {
    SCOPED_TRACE(wireJoins ? "a wire joined" : "nothing joined");
    // Each case starts from its own board, so the wire that joins the group in the second case and
    // the proxies it replaces cannot affect the first.
    tPanelBoard b;
    b.ShowDock();
    b.panel->SetView(BrdDesignManager::PCBGroups);
    oBoardGroup* g1 = b.board()->FindGroup(QStringLiteral("G1"));
    ASSERT_TRUE(g1);
    b.Choose(b.form().sectionGroup, {g1});
    DesignManagerSectionView* section = b.form().sectionGroupItem;
    // A QPointer turns null when its object is destroyed. With a plain pointer, a new proxy that
    // happened to be made at the old one's address would pass for the old one.
    const QPointer<MultiColumnFilterProxyModel> taken = section->SearchProxy();
    ASSERT_TRUE(taken);
    // Asks the view for its model at every call and not once, because the rebuild may put another
    // model behind the view. A view without a model gives an empty list.
    const auto headers = [section] {
      QStringList texts;
      QAbstractItemModel* shown = section->TreeView()->model();
      for (int column = 0; shown && column < shown->columnCount(); ++column)
        texts << shown->headerData(column, Qt::Horizontal).toString();
      return texts;
    };
    const QStringList deviceColumns = headers();
    oWire* wire = b.WireOn("S3", 1);
    // The wire joins in a step of its own, ahead of the one that adds E2. The single undo below
    // takes back only the later step, so the wire is still a member when the list is rebuilt.
    if (wireJoins) {
      b.drawing()->BeginUndoStep(QStringLiteral("join wire"));
      g1->AddObjects({wire});
      b.drawing()->EndUndoStep();
    }
    b.drawing()->BeginUndoStep(QStringLiteral("join"));
    g1->AddObjects({b.Element("E2")});
    b.drawing()->EndUndoStep();
    b.Undo();
    // Only this ordinary step makes the view rebuild after the undo; without it the rows and
    // columns checked below would still be those from before the undo.
    b.drawing()->BeginUndoStep(QStringLiteral("width"));
    b.drawing()->ModifyObject(wire, [wire] { wire->width += EditBoard::Mm(0.1); });
    b.drawing()->EndUndoStep();

    QAbstractItemView* items = section->TreeView();
    EXPECT_FALSE(PanelBoard::RowsOf(items, {b.Element("E1")}).isEmpty());
    EXPECT_TRUE(PanelBoard::RowsOf(items, {b.Element("E2")}).isEmpty());
    // The wire has a row exactly when it joined: the emptiness of the search is expected to be the
    // opposite of wireJoins.
    EXPECT_EQ(PanelBoard::RowsOf(items, {wire}).isEmpty(), !wireJoins);
    QStringList sourceColumns;
    for (int column = 0; column < section->SourceModel()->columnCount(); ++column)
      sourceColumns << section->SourceModel()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers(), sourceColumns) << "the view shows the model's columns";
    if (wireJoins) {
      // The premise of the second case: if a wire added no columns of its own, the check for new
      // proxies would prove nothing, so the test stops here.
      ASSERT_NE(sourceColumns, deviceColumns);
      // Either the old proxy was destroyed or the section now holds a different one. Both count as
      // new proxies.
      EXPECT_TRUE(!taken || taken != section->SearchProxy()) << "new columns, new proxies";
    } else {
      EXPECT_EQ(sourceColumns, deviceColumns);
      EXPECT_EQ(taken, section->SearchProxy()) << "the same columns keep the proxies";
    }
  }
}

// A route in progress undoes its tentative step at every move of the cursor. With no
// group chosen the members' list is empty and stays so: it is rebuilt without leaving
// its view, whose proxies are not reset; once a group is chosen again it is listed.
TEST(BrdDesignManagerHelpers, AnUndoWithNoGroupChosenLeavesTheEmptyMembersViewAsItIs)
{
  tPanelBoard b;
  b.panel->SetView(BrdDesignManager::PCBGroups);
  oBoardGroup* g1 = b.board()->FindGroup(QStringLiteral("G1"));
  ASSERT_TRUE(g1);
  // Choosing G1 and then nothing fills the members' view once and empties it again, so that there
  // is a search proxy to watch and an empty list that has already been through a change.
  b.Choose(b.form().sectionGroup, {g1});
  b.Choose(b.form().sectionGroup, {});
  DesignManagerSectionView* section = b.form().sectionGroupItem;
  QAbstractItemView* items = section->TreeView();
  ASSERT_TRUE(section->SearchProxy());
  ASSERT_EQ(items->model()->rowCount(), 0);
  // Counts the resets of the proxy from here on. The choosing and clearing above are left out, so
  // the expected number is zero.
  QSignalSpy resets(section->SearchProxy(), &QAbstractItemModel::modelReset);
  oWire* wire = b.WireOn("S3", 1);
  const auto widen = [&b, wire] {
    b.drawing()->BeginUndoStep(QStringLiteral("width"));
    b.drawing()->ModifyObject(wire, [wire] { wire->width += EditBoard::Mm(0.1); });
    b.drawing()->EndUndoStep();
  };
  // A rebuild falls due at an ordinary step that follows an undo. The sequence is widen and undo
  // three times over and then a last widen, so three of the four widenings come after an undo, and
  // none of them may reset the proxy.
  for (int step = 0; step < 3; ++step) {
    widen();
    b.Undo();
  }
  widen();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(items->model()->rowCount(), 0);

  // The shortcut for the empty list must not leave the view stuck: choosing G1 has to list E1 as
  // it would have without the undos before it.
  b.Choose(b.form().sectionGroup, {g1});
  EXPECT_FALSE(PanelBoard::RowsOf(items, {b.Element("E1")}).isEmpty());
  // With the group chosen the undo rebuilds the list as before.
  b.drawing()->BeginUndoStep(QStringLiteral("join"));
  g1->AddObjects({b.Element("E2")});
  b.drawing()->EndUndoStep();
  b.Undo();
  widen();
  EXPECT_FALSE(PanelBoard::RowsOf(items, {b.Element("E1")}).isEmpty());
  EXPECT_TRUE(PanelBoard::RowsOf(items, {b.Element("E2")}).isEmpty());
}

// The objects the rows of a section hold, one per row, in row order; null for a row that
// holds none.
std::vector<oAny*> RowObjects(DesignManagerSectionView* section)
{
  std::vector<oAny*> objects;
  // The rows are read through the model of the view, so filtering and sorting apply and the result
  // is what a user sees. Without a model the list stays empty.
  QAbstractItemModel* model = section->TreeView()->model();
  for (int row = 0; model && row < model->rowCount(); ++row)
    objects.push_back(AnyObjectFromVariant(model->index(row, 0).data(UserRole::AnyObjectRole)));
  return objects;
}

// The groups section's rows as a panel shows them, and the objects its "[Ungrouped]" row
// stands for.
std::pair<QStringList, std::set<oAny*>> GroupsShown(const BrdDesignManager& panel)
{
  DesignManagerSectionView* section = panel.Form().sectionGroup;
  std::set<oAny*> ungrouped;
  QAbstractItemModel* model = section->TreeView()->model();
  for (int row = 0; model && row < model->rowCount(); ++row) {
    const QModelIndex name = model->index(row, 0);
    // This row holds a whole vector of objects under the role where the other rows are read for a
    // single one, so it needs its own conversion. The set drops the order, which lets two panels
    // compare equal however they sorted the objects.
    if (name.data().toString() == UngroupedRowText())
      for (oAny* object : name.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>())
        ungrouped.insert(object);
  }
  return {PanelBoard::RowTexts(section), ungrouped};
}

// Whether the object is one of the holder's, at any depth.
bool Holds(oAny* holder, const oAny* object)
{
  for (cObjectList* list : holder->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child == object || Holds(child, object))
        return true;
  return false;
}

// Chooses the "[Ungrouped]" row alone.
QItemSelectionModel* ChooseUngrouped(tPanelBoard& b)
{
  QAbstractItemView* tree = b.form().sectionGroup->TreeView();
  // By default match stops at its first hit, so the result has one index if the row exists and
  // none if it does not.
  const QModelIndexList rows = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, UngroupedRowText());
  // This is an EXPECT because the function returns a value, which rules out ASSERT. The check
  // below keeps a missing row from being read.
  EXPECT_EQ(rows.size(), 1);
  if (!rows.isEmpty())
    tree->selectionModel()->select(rows.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tPanelBoard::Settle();
  return tree->selectionModel();
}

// The undo log steps back or on by itself, as a command that takes back its tentative
// step has it, with no ordinary step after it; the UNDO and REDO commands end with one.
void StepBack(tPanelBoard& b)
{
  b.Undo();
}
void StepOn(tPanelBoard& b)
{
  b.canvas().GetUndoHandler().Redo(true);
}

// Edits, undos and redos, one after the other: after each the "[Ungrouped]" row counts
// and lists what a panel made afresh on the drawing does, so that it never holds an
// object the step took out of the drawing. The members' list of the chosen row may wait
// for the next ordinary step, but lists nothing the drawing does not hold either.
TEST(BrdDesignManagerHelpers, TheUngroupedRowFollowsEveryEditUndoAndRedo)
{
  tPanelBoard b;
  b.ShowDock();
  b.panel->SetView(BrdDesignManager::PCBGroups);
  ASSERT_EQ(GroupsShown(*b.panel).first, (QStringList{"G1||1", "G2||2", "G3||1", "[Ungrouped]||13"}));
  ChooseUngrouped(b);
  // Builds a step that types several commands, split at each semicolon and blank, one after the
  // other. The returned closure keeps the pointer to the text, so the text has to outlive it, as
  // string literals do.
  const auto typed = [&b](const char* lines) {
    return [&b, lines] {
      for (const QString& line : QString::fromLatin1(lines).split(QStringLiteral("; ")))
        b.Type(line);
    };
  };
  const auto back = [&b] { StepBack(b); };
  const auto on = [&b] { StepOn(b); };
  // The slot works on the chosen group, so G1 is chosen first. That moves the choice off the
  // ungrouped row, which has to be chosen again for the members' list to go on following it.
  const auto ungroup = [&b] {
    b.Choose(b.form().sectionGroup, {b.board()->FindGroup(QStringLiteral("G1"))});
    // The cast is unchecked and relies on the helper of the Groups view being a GroupAspectHelper.
    static_cast<GroupAspectHelper*>(b.helper(BrdDesignManager::PCBGroups))->SlotUngroupSelectedGroup();
    ChooseUngrouped(b);
  };
  // The commands UNDO and REDO bring the row up to date before each undo or redo of the
  // log, whose row would otherwise be right by chance. The wire bends once: two wires.
  const struct {
    const char* edit;
    std::function<void()> run;
    int ungrouped;
  } steps[] = {
      {"DELETE E2", typed("DELETE E2"), 12},
      {"undo of the delete", back, 13},
      {"REDO of the delete", typed("REDO"), 12},
      {"UNDO of the delete", typed("UNDO"), 13},
      {"redo of the delete", on, 12},
      {"UNDO again", typed("UNDO"), 13},
      {"a wire", typed("LAYER 21; WIRE 0.2 (1 1) (5 5)"), 15},
      {"undo of the wire", back, 13},
      {"REDO of the wire", typed("REDO"), 15},
      {"UNDO of the wire", typed("UNDO"), 13},
      {"redo of the wire", on, 15},
      {"G1 ungrouped", ungroup, 16},
      {"undo of the ungrouping", back, 15},
      {"REDO of the ungrouping", typed("REDO"), 16},
      {"UNDO of the ungrouping", typed("UNDO"), 15},
      {"redo of the ungrouping", on, 16},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.edit);
    step.run();
    tPanelBoard::Settle();
    // The reference panel is made anew after every step, with no parent, and goes at the end of
    // the round. It therefore reads the drawing as it now is and has never had to follow a change.
    BrdDesignManager fresh(b.panel->Document(), b.window.get(), nullptr);
    fresh.SetView(BrdDesignManager::PCBGroups);
    tPanelBoard::Settle();
    const auto shown = GroupsShown(*b.panel);
    const auto afresh = GroupsShown(fresh);
    EXPECT_EQ(shown.first, afresh.first);
    // Equality with the fresh panel alone would also hold if both were wrong in the same way, so
    // the count is checked as well. The ungrouped row is the last one; on an empty list value
    // returns an empty string and the check fails without reading out of range.
    EXPECT_EQ(shown.first.value(shown.first.size() - 1), QStringLiteral("[Ungrouped]||%1").arg(step.ungrouped));
    EXPECT_EQ(shown.second, afresh.second);
    // Only membership is checked, not completeness: after an undo this list may lack objects until
    // the next ordinary step, but each row it has must stand for something in the drawing.
    for (oAny* member : RowObjects(b.form().sectionGroupItem))
      EXPECT_TRUE(Holds(b.board(), member)) << "a listed member the drawing does not hold";
  }
}

// The wires an undo took away are not listed, so that selecting the row in the drawing
// leaves them out; the redo lists them again.
TEST(BrdDesignManagerHelpers, SelectingTheUngroupedRowAfterAnUndoLeavesOutWhatItRemoved)
{
  tPanelBoard b;
  b.ShowDock();
  b.panel->SetView(BrdDesignManager::PCBGroups);
  b.Type(QStringLiteral("LAYER 21"));
  b.Type(QStringLiteral("WIRE 0.2 (1 1) (5 5)"));
  // The command draws from (1, 1) to (5, 5) with one bend at (5, 1), so its two wires are found by
  // their starting points (1, 1) and (5, 1). Both pointers are taken now because the undo removes
  // the wires from the board.
  const std::vector<oAny*> wires{b.WireFrom(1, 1), b.WireFrom(5, 1)};
  ASSERT_TRUE(wires[0] && wires[1]);
  for (oAny* wire : wires)
    ASSERT_TRUE(GroupsShown(*b.panel).second.count(wire));
  StepBack(b);
  ASSERT_FALSE(b.WireFrom(1, 1));
  // The row is chosen after the step back, and the same selection model is used again after the
  // redo. The second call thus shows that the row's contents changed under an unchanged choice.
  QItemSelectionModel* chosen = ChooseUngrouped(b);
  b.panel->UpdateEditorSelectionFromView(QModelIndex(), chosen);
  // E2 was ungrouped all along. Finding it selected shows that the call did select the row's
  // objects, so the absence of the wires is not due to an empty selection.
  EXPECT_TRUE(b.Selected(b.Element("E2")));
  for (oAny* wire : wires) {
    EXPECT_FALSE(GroupsShown(*b.panel).second.count(wire));
    EXPECT_FALSE(b.panel->SelectedObjects().Contains(wire));
    EXPECT_FALSE(b.Selected(wire));
  }
  StepOn(b);
  // The redo is expected to bring back the very same object and not a copy. The loop below depends
  // on this, since it compares with pointers taken before the undo.
  ASSERT_EQ(b.WireFrom(1, 1), wires[0]);
  b.panel->UpdateEditorSelectionFromView(QModelIndex(), chosen);
  for (oAny* wire : wires) {
    EXPECT_TRUE(GroupsShown(*b.panel).second.count(wire));
    EXPECT_TRUE(b.Selected(wire));
  }
}

TEST(BrdDesignManagerPanel, TheWindowsParameterChangesReachTheHeaders)
{
  tPanelBoard b;
  QAbstractItemModel* devices = b.form().sectionComponent->SourceModel();
  EXPECT_EQ(devices->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pos. (mm)"));
  double distance = 0, altDistance = 0;
  int multiple = 0, unitDist = 0, unit = 0, altUnitDist = 0, altUnit = 0;
  oGrid& grid = b.drawing()->GetGrid();
  // All seven grid values are read and written back with only the two units changed, so the
  // distances and the alternate grid stay as they were.
  grid.GetValues(distance, multiple, unitDist, unit, altDistance, altUnitDist, altUnit);
  grid.Set(distance, multiple, unitMil, unitMil, altDistance, altUnitDist, altUnit);
  // Changing the grid alone does not touch the headers. They keep the old unit until the window
  // announces the change, which is the route under test.
  EXPECT_EQ(devices->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pos. (mm)"));
  emit b.window->ParameterChanged();
  EXPECT_EQ(devices->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pos. (mil)"));
}

// A window that lets go of its drawing hands its panels a null document; the filter
// tab must not list the filters of the drawing that is about to go.
TEST(BrdDesignManagerPanel, ANullDocumentTakesTheDrawingFromTheFilterTab)
{
  tPanelBoard b;
  auto* filter = new oQueryFilter(b.drawing(), QStringLiteral("ObjectType = Via"));
  filter->SetName(QStringLiteral("vias"));
  b.drawing()->AddQueryFilter(filter);
  // The filter was added to the drawing directly, so the tab is told to read its list again.
  // Finding the name here gives the later check its meaning: the entry was there and then went.
  b.form().filterPage->RefreshFilterList();
  EXPECT_GE(b.form().filterPage->GetFilterList()->findText(QStringLiteral("vias")), 0);
  // The null document goes in through the dock, as a window would hand it over. The dock then
  // gives up its observer and the panel its document, so neither keeps a reference to the drawing.
  b.dock->SetDocument(nullptr);
  EXPECT_LT(b.form().filterPage->GetFilterList()->findText(QStringLiteral("vias")), 0);
  EXPECT_FALSE(b.dock->GetObserver());
  EXPECT_FALSE(b.panel->Document());
}

// ---- Mirroring ----

TEST(BrdDesignManagerMirror, AClearedSelectionClearsTheDrawingOrTheTemporaryObject)
{
  for (const bool selectOnBoard : {true, false}) {
    SCOPED_TRACE(selectOnBoard);
    tPanelBoard b;
    const cBox view = b.canvas().GetVisibleArea();
    b.Choose(b.form().sectionComponent, {b.Element("E2")});
    // E3 is put both into the drawing's selection and on the canvas as the temporary object, past
    // the panel. Each way of clearing then has something to clear, and it shows that the other one
    // is left alone.
    b.drawing()->SelectObjects({b.Element("E3")});
    b.canvas().SetPseudoObject(b.Element("E3"), false, false, IdentityTransformation, false);
    BoardSelectInDesignEnabled = selectOnBoard;
    b.Choose(b.form().sectionComponent, {});
    EXPECT_TRUE(b.panel->SelectedObjects().Empty());
    // With selecting switched on, the drawing's selection goes from one object to none and the
    // temporary object stays. With it off, the temporary object goes and E3 remains selected.
    EXPECT_EQ(b.SelectionCount(), selectOnBoard ? 0 : 1);
    EXPECT_EQ(b.canvas().GetPseudoObject() == nullptr, !selectOnBoard);
    const cBox after = b.canvas().GetVisibleArea();
    EXPECT_EQ(std::make_tuple(after.left, after.bottom, after.right, after.top),
              std::make_tuple(view.left, view.bottom, view.right, view.top));
  }
}

TEST(BrdDesignManagerMirror, ChosenRowsBecomeTheDrawingsSelectionAndTheView)
{
  tPanelBoard b;
  BoardSelectInDesignEnabled = true;
  BoardZoomToSelectionEnabled = true;
  b.Choose(b.form().sectionComponent, {b.Element("E3")});
  EXPECT_TRUE(b.Selected(b.Element("E3")));
  EXPECT_FALSE(b.Selected(b.Element("E2")));
  EXPECT_TRUE(b.drawing()->GetGroup());
  // The canvas shows the drawing's own selection group as its temporary object, not a separate
  // copy of the chosen device.
  EXPECT_EQ(b.canvas().GetPseudoObject(), b.drawing()->GetGroup());
  // Centred on E3 at (30, 20) mm.
  const cBox view = b.canvas().GetVisibleArea();
  // The tolerance of 2 mm accepts a centre from 29.5 to 33.5 mm across and from 18 to 22 mm up, so
  // small differences in the extent of the device do not matter.
  EXPECT_NEAR((view.left + view.right) / 2.0, EditBoard::Mm(31.5), EditBoard::Mm(2));
  EXPECT_NEAR((view.bottom + view.top) / 2.0, EditBoard::Mm(20), EditBoard::Mm(2));
  EXPECT_LT(view.right - view.left, EditBoard::Mm(40));
}

TEST(BrdDesignManagerMirror, AGroupThatCannotBeSelectedStandsForItsMembers)
{
  tPanelBoard b;
  BoardSelectInDesignEnabled = true;
  b.panel->SetView(BrdDesignManager::PCBGroups);
  oAny* g2 = b.board()->FindGroup(QStringLiteral("G2"));
  ASSERT_TRUE(g2);
  b.Choose(b.form().sectionGroup, {g2});
  // G2 holds two objects, the wire and the via of S1, and both are selected in its place. E1
  // belongs to G1 and must stay out.
  EXPECT_TRUE(b.Selected(b.WireOn("S1", 1)));
  EXPECT_TRUE(b.Selected(b.ViaOf("S1")));
  EXPECT_FALSE(b.Selected(g2));
  EXPECT_FALSE(b.Selected(b.Element("E1")));
}

TEST(BrdDesignManagerMirror, AGroupOfGroupsAloneIsSelectedButNotZoomedTo)
{
  tPanelBoard b;
  BoardSelectInDesignEnabled = true;
  BoardZoomToSelectionEnabled = true;
  b.panel->SetView(BrdDesignManager::PCBGroups);
  oBoardGroup* g3 = b.board()->FindGroup(QStringLiteral("G3"));
  ASSERT_TRUE(g3);
  // Taken before the group is chosen. Zooming is switched on, so an unchanged view afterwards
  // shows that this choice was passed over by the zoom and not that the option was off.
  const cBox before = b.canvas().GetVisibleArea();
  b.Choose(b.form().sectionGroup, {g3});
  ASSERT_EQ(b.panel->SelectedObjects().Count(), 1);
  EXPECT_EQ(b.panel->SelectedObjects().GetItem(0), g3);
  EXPECT_TRUE(b.Selected(g3));
  const cBox after = b.canvas().GetVisibleArea();
  EXPECT_EQ(std::make_tuple(after.left, after.bottom, after.right, after.top),
            std::make_tuple(before.left, before.bottom, before.right, before.top));
}

TEST(BrdDesignManagerMirror, AContactReferenceShowsItsPadButSelectInEditorTakesItAsItIs)
{
  tPanelBoard b;
  BoardSelectInDesignEnabled = true;
  oContactRef* reference = b.ContactRef("S1", "E2");
  ASSERT_TRUE(reference);
  QItemSelectionModel* chosen = b.ChooseSignalItems({b.Signal("S1")}, {reference});
  // While the choice is mirrored, the contact reference is exchanged for the contact it refers to,
  // here pad 1 of E2, since that is what can be seen on the board.
  ASSERT_EQ(b.panel->SelectedObjects().Count(), 1);
  EXPECT_EQ(b.panel->SelectedObjects().GetItem(0), b.Contact("E2", "1"));

  // With both options off the menu entry still zooms and selects.
  BoardSelectInDesignEnabled = false;
  BoardZoomToSelectionEnabled = false;
  // Empties the drawing's selection left by the mirroring, so that the group found below can only
  // come from the menu entry's own call.
  b.drawing()->ClearSelection();
  const cBox before = b.canvas().GetVisibleArea();
  b.panel->UpdateEditorSelectionFromView(QModelIndex(), chosen);
  ASSERT_EQ(b.panel->SelectedObjects().Count(), 1);
  // The same row now yields the reference itself. The two ways into the selection differ on
  // purpose, and a shared conversion would break one of them.
  EXPECT_EQ(b.panel->SelectedObjects().GetItem(0), reference);
  EXPECT_TRUE(b.drawing()->GetGroup());
  const cBox after = b.canvas().GetVisibleArea();
  EXPECT_LT(after.right - after.left, before.right - before.left);
}

TEST(BrdDesignManagerMirror, AnEmptyBoardNeverZooms)
{
  // Makes an empty board by cutting the fixture from the opening elements tag through the closing
  // signals tag and putting two empty lists in its place. This relies on both tags being in the
  // text, with the elements ahead of the signals.
  QByteArray text = PanelBoard::FixtureText();
  const int start = text.indexOf("<elements>");
  const int end = text.indexOf("</signals>") + int(strlen("</signals>"));
  text.replace(start, end - start, "<elements>\n</elements>\n<signals>\n</signals>");
  tPanelBoard b(text);
  const cBox before = b.canvas().GetVisibleArea();
  EXPECT_EQ(b.form().sectionComponent->TreeView()->model()->rowCount(), 0);
  // Triggering the actions switches the options on the way a user would, and the check that
  // follows confirms it. Zooming therefore has its chance and still must not move the view.
  b.panel->ZoomAction()->trigger();
  b.panel->SelectAction()->trigger();
  EXPECT_TRUE(BoardZoomToSelectionEnabled);
  b.Choose(b.form().sectionComponent, {});
  b.panel->UpdateEditorSelectionFromView(QModelIndex(), b.form().sectionComponent->TreeView()->selectionModel());
  const cBox after = b.canvas().GetVisibleArea();
  EXPECT_EQ(std::make_tuple(after.left, after.right), std::make_tuple(before.left, before.right));
  EXPECT_EQ(b.SelectionCount(), 0);
}

// ---- Editing slots ----

TEST(BrdDesignManagerSlots, DeletingTwoViasIsOneUndoStep)
{
  tPanelBoard b;
  // The deletion is also checked in the lists, and those follow a step at once only while the dock
  // is shown.
  b.ShowDock();
  oVia* first = b.ViaOf("S1");
  oVia* second = b.ViaOf("S3");
  QItemSelectionModel* chosen = b.ChooseSignalItems({b.Signal("S1"), b.Signal("S3")}, {first, second});
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  b.panel->DeleteObjects(QModelIndex(), chosen);
  EXPECT_TRUE(b.answers.Texts().isEmpty());
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.UndoText(), QStringLiteral("Delete"));
  EXPECT_FALSE(XmlOf(b.Signal("S1")).contains(QStringLiteral("<via")));
  // The via of S3 is looked for by its position in the text of the whole board, because its
  // pointer says nothing about what would be written.
  EXPECT_FALSE(b.BoardXml().contains(QStringLiteral("x=\"26\" y=\"10\" extent")));
  // The lists followed the step.
  EXPECT_TRUE(PanelBoard::RowsOf(b.form().sectionNetItem->TreeView(), {first, second}).isEmpty());
  b.Undo();
  // One undo gives back the same text character for character, so both vias return with their
  // attributes and places.
  EXPECT_EQ(b.BoardXml(), before);
}

TEST(BrdDesignManagerSlots, DeletionStopsAtTheFirstRefusalAndKeepsWhatWentBefore)
{
  tPanelBoard b;
  const std::vector<oVia*> apart = b.Children<oVia>("S4", &oAny::ToVia);
  ASSERT_EQ(apart.size(), 2u);
  QItemSelectionModel* chosen =
      b.ChooseSignalItems({b.Signal("S1"), b.Signal("S4")}, {b.ViaOf("S1"), apart[0], apart[1]});
  // Notes the chosen objects in the order the selection model returns them, because the result
  // depends on which signal's via comes first and the order in which rows were chosen does not fix
  // that.
  std::vector<oAny*> order;
  for (const QModelIndex& index : chosen->selectedRows())
    order.push_back(AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)));
  ASSERT_EQ(order.size(), 3u);
  // The position of the first via of S4, the signal whose vias are refused. If the order is S1,
  // S4, S4 it is 1, and the via of S1 is already gone when the deletion stops. If a via of S4
  // leads it is 0, and nothing is deleted.
  const size_t refused = size_t(std::find_if(order.begin(), order.end(), [](oAny* o) {
                                  return o->Parent() && o->Parent()->GetName() == QLatin1String("S4");
                                }) - order.begin());
  const int steps = b.UndoSteps();
  b.panel->DeleteObjects(QModelIndex(), chosen);
  EXPECT_EQ(XmlOf(b.Signal("S4")).count(QStringLiteral("<via")), 2);
  EXPECT_EQ(XmlOf(b.Signal("S1")).contains(QStringLiteral("<via")), refused == 0);
  // Two of the chosen vias would be refused, but there is only one message: the second is not
  // tried after the first refusal.
  EXPECT_EQ(b.answers.Texts().size(), 1);
  // At most one step is allowed for and not exactly one, since a refusal of the first via leaves
  // the step with nothing in it.
  EXPECT_LE(b.UndoSteps(), steps + 1);

  // With nothing chosen the step opens and closes on nothing.
  b.answers.Clear();
  const QString before = b.BoardXml();
  chosen->clearSelection();
  b.panel->DeleteObjects(QModelIndex(), chosen);
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_TRUE(b.answers.Texts().isEmpty());
}

// Which wires a rip-up turns into airwires and which copper it leaves.
TEST(BrdDesignManagerSlots, RipupsTurnTheirCopperIntoAirwires)
{
  using Slot = void (BrdDesignManager::*)(const QModelIndex&, QItemSelectionModel*);
  // For the three cases that start from the top wire of S3: ripping the object takes that wire
  // alone; connected copper follows the via to the other side and takes everything; staying on the
  // layer stops at the via, so the via and the bottom wire remain.
  const struct {
    const char* name;
    Slot slot;
    const char* signal;
    int chosenLayer;  // 0: the signal itself
    bool topWire, via, bottomWire;  // routed afterwards
  } cases[] = {
      {"signal", &BrdDesignManager::RipupSignals, "S3", 0, false, false, false},
      {"wire", &BrdDesignManager::RipupObjects, "S3", 1, false, true, true},
      {"connected copper", &BrdDesignManager::RipupConnectedCopper, "S3", 1, false, false, false},
      {"connected copper on the layer", &BrdDesignManager::RipupConnectedCopperOnLayer, "S3", 1, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tPanelBoard b;
    oSignal* signal = b.Signal(c.signal);
    // Layer 0 means the signal's own row is chosen. Any other number picks the wire of the signal
    // on that layer from the items list.
    QItemSelectionModel* chosen = c.chosenLayer ? b.ChooseSignalItems({signal}, {b.WireOn(c.signal, c.chosenLayer)})
                                                : b.ChooseSignals({signal});
    const int steps = b.UndoSteps();
    (b.panel->*c.slot)(QModelIndex(), chosen);
    EXPECT_EQ(b.UndoSteps(), steps + 1);
    EXPECT_EQ(b.UndoText(), QStringLiteral("Ripup"));
    const QString xml = XmlOf(signal);
    EXPECT_EQ(xml.contains(QStringLiteral("layer=\"1\"")), c.topWire) << xml.toStdString();
    EXPECT_EQ(xml.contains(QStringLiteral("<via")), c.via) << xml.toStdString();
    EXPECT_EQ(xml.contains(QStringLiteral("layer=\"16\"")), c.bottomWire) << xml.toStdString();
    // Whatever was ripped up, the signal must still show an airwire on layer 19, or the lost
    // connection would no longer be visible.
    EXPECT_TRUE(xml.contains(QStringLiteral("layer=\"19\""))) << xml.toStdString();
    // Elsewhere nothing changed.
    EXPECT_TRUE(XmlOf(b.Signal("S1")).contains(QStringLiteral("layer=\"1\"")));
  }
}

TEST(BrdDesignManagerSlots, RipupBetweenDevicesTakesExactlyTwo)
{
  // One device and three devices are both turned away for their number. E1 and E4 are two, but
  // there is no copper between them, which gives a different message. A null message means that
  // nothing may be reported.
  const struct {
    std::vector<const char*> devices;
    const char* message;
    bool ripped;
  } cases[] = {
      {{"E2", "E3"}, nullptr, true},
      {{"E2"}, "Ripup between devices only works for selections of two devices", false},
      {{"E1", "E2", "E3"}, "Ripup between devices only works for selections of two devices", false},
      {{"E1", "E4"}, "Nothing to ripup!", false},
  };
  for (const auto& c : cases) {
    tPanelBoard b;
    std::vector<oAny*> chosen;
    for (const char* name : c.devices)
      chosen.push_back(b.Element(name));
    SCOPED_TRACE(chosen.size());
    QItemSelectionModel* selection = b.Choose(b.form().sectionComponent, chosen);
    const QString before = b.BoardXml();
    // Drops whatever was answered while the rows were being chosen, so the comparison below sees
    // only what the slot itself reports.
    b.answers.Clear();
    b.panel->RipupBetweenComponents(QModelIndex(), selection);
    EXPECT_EQ(b.answers.Texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    EXPECT_EQ(b.BoardXml() != before, c.ripped);
    if (c.ripped)
      EXPECT_FALSE(XmlOf(b.Signal("S3")).contains(QStringLiteral("<via")));
  }
}

TEST(BrdDesignManagerSlots, JumpsFromContactsFindTheirSignalAndDevice)
{
  tPanelBoard b;
  // A contact of E1 in the device items leads to its signal.
  b.Choose(b.form().sectionComponent, {b.Element("E1")});
  QAbstractItemView* items = b.form().sectionComponentItem->TreeView();
  const QItemSelection pad = PanelBoard::RowsOf(items, {b.Contact("E1", "1")});
  ASSERT_FALSE(pad.isEmpty());
  // The slot gets the clicked row and the selection model of the items list, but the choice it
  // makes is in another section: it changes to the signals and leaves the one matching row chosen
  // there.
  b.panel->ContactToSignal(pad.first().topLeft(), items->selectionModel());
  EXPECT_EQ(b.panel->GetView(), BrdDesignManager::PCBNets);
  const QModelIndexList signalRows = b.form().sectionNet->TreeView()->selectionModel()->selectedRows();
  ASSERT_EQ(signalRows.size(), 1);
  EXPECT_EQ(AnyObjectFromVariant(signalRows.front().data(UserRole::AnyObjectRole)), b.Signal("S1"));
  EXPECT_TRUE(b.answers.Texts().isEmpty());

  // A contact of E4 has no signal: the view stays.
  b.panel->SetView(BrdDesignManager::PCBComponents);
  b.Choose(b.form().sectionComponent, {b.Element("E4")});
  const QItemSelection lonely = PanelBoard::RowsOf(items, {b.Contact("E4", "2")});
  ASSERT_FALSE(lonely.isEmpty());
  b.panel->ContactToSignal(lonely.first().topLeft(), items->selectionModel());
  EXPECT_EQ(b.panel->GetView(), BrdDesignManager::PCBComponents);
  EXPECT_EQ(b.answers.Texts(), QStringList{QStringLiteral("Contact is not connected to any signal")});

  // A contact reference without device.
  b.answers.Clear();
  // A reference made by default belongs to no device. It lives on the stack and is declared before
  // the model that points to it, so it is still there when the model is destroyed.
  oContactRef orphan;
  QStandardItemModel rows;
  rows.appendRow(new QStandardItem());
  rows.setData(rows.index(0, 0), QVariant::fromValue<oAny*>(&orphan), UserRole::AnyObjectRole);
  // A small model of one row takes the place of a list: the row supplies its object through
  // AnyObjectRole, and in these calls the slot manages without a selection model.
  b.panel->ContactToComponent(rows.index(0, 0), nullptr);
  EXPECT_EQ(b.answers.Texts(), QStringList{QStringLiteral("Contact does not belong to any device")});
  EXPECT_EQ(b.panel->GetView(), BrdDesignManager::PCBComponents);
  // A row without object, or of another kind, ends the jump quietly.
  b.answers.Clear();
  b.panel->ContactToComponent(QModelIndex(), nullptr);
  // The row now holds a device, which is neither a contact nor a contact reference. The slot must
  // check the kind before it goes on, and it reports nothing.
  rows.setData(rows.index(0, 0), QVariant::fromValue<oAny*>(b.Element("E1")), UserRole::AnyObjectRole);
  b.panel->ContactToSignal(rows.index(0, 0), nullptr);
  EXPECT_TRUE(b.answers.Texts().isEmpty());
}

// A private copy of the stand-in quick-route engine, so that its script log is this
// test's alone.
class tEngine
{
public:
  tEngine()
    : path(dir.filePath(QStringLiteral("engine.so"))),
      copied(QFile::copy(QStringLiteral(KELVO_FAKE_ENGINE), path)),
      variable(QuickRouteEngineVariable, path)
  {
    // A constructor cannot use the ASSERT macros, so a failed copy is only recorded here and the
    // test goes on to its own checks.
    EXPECT_TRUE(copied);
  }
  // The log lies beside the copied engine and is missing until the engine has written to it. An
  // unreadable file gives an empty string, so an empty log stands for an engine that was not used.
  QString Log() const
  {
    QFile file(path + QStringLiteral(".log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  }

private:
  // The order of these members matters, since C++ initialises them as declared: the directory has
  // to exist before the path is formed, the path before the copy, and the variable comes last,
  // pointing to the finished file. Destruction runs the other way, so the directory goes last.
  QTemporaryDir dir;
  QString path;
  bool copied;
  cScopedEnvironment variable;
};

int RoutedWireCount(tPanelBoard& b, const char* signal)
{
  int count = 0;
  // Airwires count as zero and all other wires as one, because the negated test is added to the
  // sum as 0 or 1.
  for (oWire* wire : b.Children<oWire>(signal, &oAny::ToWire))
    count += !wire->IsAirWire();
  return count;
}

TEST(BrdDesignManagerSlots, QuickRouteOfAirwiresGoesToTheEngine)
{
  // Declared ahead of the board, so the environment variable names this copy before any part of
  // the board can look for an engine, and the copy outlives the board.
  tEngine engine;
  tPanelBoard b;
  oWire* airWire = b.WireOn("S2", 19);
  ASSERT_TRUE(airWire);
  // None chosen: an empty list does nothing.
  QItemSelectionModel* chosen = b.ChooseSignalItems({b.Signal("S2")}, {});
  const QString before = b.BoardXml();
  b.panel->QuickRouteAirwires(QModelIndex(), chosen);
  EXPECT_EQ(b.BoardXml(), before);
  EXPECT_TRUE(engine.Log().isEmpty());

  chosen = b.Choose(b.form().sectionNetItem, {airWire});
  b.panel->QuickRouteAirwires(QModelIndex(), chosen);
  EXPECT_TRUE(engine.Log().contains(QStringLiteral("S2"))) << engine.Log().toStdString();
  EXPECT_GT(RoutedWireCount(b, "S2"), 0);
  EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(BrdDesignManagerSlots, QuickRouteOfSignalsSkipsTheRoutedOnes)
{
  tEngine engine;
  {
    tPanelBoard b;
    cBeepCount beeps;
    // S1 is routed already, and E4's contact has no signal.
    b.panel->QuickRouteSignals(QModelIndex(), b.ChooseSignals({b.Signal("S1")}));
    b.panel->SetView(BrdDesignManager::PCBComponents);
    b.Choose(b.form().sectionComponent, {b.Element("E4")});
    b.panel->QuickRouteSignals(QModelIndex(), b.Choose(b.form().sectionComponentItem, {b.Contact("E4", "1")}));
    // Both calls find nothing to route, once for a finished signal and once for a contact without
    // one. Each gives one beep and one message and does not start the engine, as the empty log
    // shows.
    EXPECT_EQ(beeps.Count(), 2);
    EXPECT_EQ(b.answers.Texts(), QStringList({QStringLiteral("Signal(s) routed."), QStringLiteral("Signal(s) routed.")}));
    EXPECT_TRUE(engine.Log().isEmpty());
  }
  // A second board starts with no messages and with S2 unrouted. The engine is the same as above,
  // and its log is still empty at this point.
  tPanelBoard b;
  b.panel->QuickRouteSignals(QModelIndex(), b.ChooseSignals({b.Signal("S1"), b.Signal("S2")}));
  EXPECT_TRUE(engine.Log().contains(QStringLiteral("S2"))) << engine.Log().toStdString();
  // The name is searched with its quotation marks, as the script writes it, so that a longer name
  // that begins with S1 is not taken for it.
  EXPECT_FALSE(engine.Log().contains(QStringLiteral("\"S1\"")));
  EXPECT_GT(RoutedWireCount(b, "S2"), 0);
}

TEST(BrdDesignManagerSlots, FanoutOfDevicesAndOfSignals)
{
  tEngine engine;
  tPanelBoard b;
  b.panel->FanoutDevices(QModelIndex(), b.Choose(b.form().sectionComponent, {}));
  EXPECT_TRUE(engine.Log().isEmpty());
  // Only packages of SMDs alone break out.
  b.panel->FanoutDevices(QModelIndex(), b.Choose(b.form().sectionComponent, {b.Element("E1"), b.Element("U1")}));
  EXPECT_TRUE(engine.Log().contains(QStringLiteral("breakout component \"U1\""))) << engine.Log().toStdString();
  EXPECT_FALSE(engine.Log().contains(QStringLiteral("breakout component \"E1\"")));
  EXPECT_GT(RoutedWireCount(b, "S5"), 0);
  // A single undo takes back all the wires of the breakout, so that the wires counted after the
  // second fanout can only come from that one.
  b.Undo();
  EXPECT_EQ(RoutedWireCount(b, "S5"), 0);
  const QString afterDevices = engine.Log();
  b.panel->FanoutSignals(QModelIndex(), b.ChooseSignals({b.Signal("S5")}));
  // The log grows from run to run. Cutting off the part already there leaves only the script of
  // the signal fanout, since U1 would otherwise be found in the earlier one.
  const QString signalScript = engine.Log().mid(afterDevices.size());
  EXPECT_TRUE(signalScript.contains(QStringLiteral("breakout component \"U1\""))) << signalScript.toStdString();
  EXPECT_GT(RoutedWireCount(b, "S5"), 0);
}

TEST(BrdDesignManagerSlots, EditNetClassesRunsTheClassCommandByItsCode)
{
  QObject plain;
  // An object that is not an editor window cannot run a command, and the function says so by
  // returning false.
  EXPECT_FALSE(RunCommandByCode(&plain, cmdClass));
  tPanelBoard b;
  QSignalSpy spy(b.window.get(), &cEditorWindow::RunCommand);
  // A number that belongs to no command returns false and must not send the window's signal, not
  // even with an empty text.
  EXPECT_FALSE(RunCommandByCode(b.window.get(), 100000));
  EXPECT_EQ(spy.count(), 0);
  // The command itself is not run: only its text is looked at.
  QObject::disconnect(b.window.get(), &cEditorWindow::RunCommand, b.window.get(), &cEditorWindow::slotCommand);
  b.panel->EditNetClasses();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.front().front().toString(), QStringLiteral("Class"));
}

// Every row of every list with everything chosen: devices with their items, signals of
// all classes with their items, the groups.
QStringList AllLists(tPanelBoard& b)
{
  QStringList lists;
  b.panel->SetView(BrdDesignManager::PCBComponents);
  b.form().sectionComponent->TreeView()->selectAll();
  // The items list is filled as a result of the choice, so pending events are processed before its
  // rows are read.
  tPanelBoard::Settle();
  lists << PanelBoard::RowTexts(b.form().sectionComponent) << PanelBoard::RowTexts(b.form().sectionComponentItem);
  b.panel->SetView(BrdDesignManager::PCBNets);
  b.ChooseAllClasses();
  b.form().sectionNet->TreeView()->selectAll();
  tPanelBoard::Settle();
  lists << PanelBoard::RowTexts(b.form().sectionNet) << PanelBoard::RowTexts(b.form().sectionNetItem);
  // The groups are read without changing to their view, since the section keeps its rows while
  // another page is shown.
  lists << PanelBoard::RowTexts(b.form().sectionGroup);
  return lists;
}

// The edits are typed while the user looks at the lists, while another panel's tab is
// on top of the dock, and while the dock is closed: then they wait, and reach the lists
// as the dock's tab comes up again.
TEST(BrdDesignManagerPanel, ListsFollowTypedEditsAsAFreshPanelOnTheWrittenFile)
{
  const QString edits = QStringLiteral("RIPUP S3; RIPUP S1; DELETE E4");
  enum eHiding { Shown, BehindTab, Closed };
  QStringList afterTyping, live;
  // The shown dock has to come first: its round fills live and afterTyping, and the two hidden
  // rounds are compared with them.
  for (eHiding hiding : {Shown, BehindTab, Closed}) {
    SCOPED_TRACE(hiding == Shown ? "typed with the dock shown"
                 : hiding == BehindTab ? "typed with another tab on top" : "typed with the dock closed");
    tPanelBoard typed;
    typed.ShowDock();
    ASSERT_TRUE(typed.dock->ShowsLists());
    // Everything is chosen first, so that the edits reach the lists as changes.
    const QStringList before = AllLists(typed);
    if (hiding == BehindTab) {
      const QList<QDockWidget*> tabs = typed.window->tabifiedDockWidgets(typed.dock);
      ASSERT_FALSE(tabs.isEmpty());
      tabs.front()->raise();
    } else if (hiding == Closed) {
      typed.dock->hide();
    }
    tPanelBoard::Settle();
    // Makes sure that the hiding worked. If the lists were still showing, the edits would reach
    // them at once and the round would not test waiting.
    ASSERT_EQ(typed.dock->ShowsLists(), hiding == Shown);
    for (const QString& line : edits.split(QStringLiteral("; ")))
      typed.Type(line);
    tPanelBoard::Settle();
    if (hiding != Shown) {
      ASSERT_TRUE(typed.dock->GetObserver()->HasWaitingChanges());
      // Showing is enough for the closed dock but not for one behind another tab, which has to be
      // raised as well. Both calls are harmless where they are not needed.
      typed.dock->show();
      typed.dock->raise();
      tPanelBoard::Settle();
      ASSERT_TRUE(typed.dock->ShowsLists());
      EXPECT_FALSE(typed.dock->GetObserver()->HasWaitingChanges());
    }
    // Read before AllLists is called again, because that chooses everything anew and so fills the
    // items afresh. These rows are the ones the edits themselves changed in place.
    QStringList liveNow;
    liveNow << PanelBoard::RowTexts(typed.form().sectionNet) << PanelBoard::RowTexts(typed.form().sectionNetItem);
    const QStringList listsNow = AllLists(typed);
    // Guards the comparisons that follow: if the edits had changed no row, lists that never moved
    // would agree with each other too.
    EXPECT_NE(listsNow, before);
    if (hiding == Shown) {
      live = liveNow;
      afterTyping = listsNow;
    } else {
      // The rows are joined into one text so that a failure prints the differing lines instead of
      // two lists of objects.
      EXPECT_EQ(liveNow.join(QLatin1Char('\n')).toStdString(), live.join(QLatin1Char('\n')).toStdString());
      EXPECT_EQ(listsNow.join(QLatin1Char('\n')).toStdString(), afterTyping.join(QLatin1Char('\n')).toStdString());
    }
  }

  // The second half runs the same edits in a separate process on a copy of the fixture, which
  // writes the board and quits. A panel that reads the written file has followed no edit and
  // serves as the reference.
  QTemporaryDir home;
  const QString file = QDir(home.path()).filePath(QStringLiteral("panel.brd"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/UI/BrdDesignManager/data/panel.brd"), file));
  // A copy takes over the permissions of its source, which may be read-only, and the WRITE command
  // has to be able to replace it.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  cProcessOptions options;
  options.home = home.path();
  options.workingDirectory = home.path();
  // The window stays until QUIT closes it.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), edits + QStringLiteral("; WRITE; QUIT"), file}, options);
  ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  tPanelBoard fresh(written.readAll());
  EXPECT_EQ(AllLists(fresh).join(QLatin1Char('\n')).toStdString(), afterTyping.join(QLatin1Char('\n')).toStdString());
  // The lists patched by the edits already showed what a rebuild shows.
  QStringList rebuilt;
  // The fresh panel is still in the state AllLists left, with all signals chosen, the same state
  // in which the edits were typed. The order of the two statements therefore matters.
  rebuilt << PanelBoard::RowTexts(fresh.form().sectionNet) << PanelBoard::RowTexts(fresh.form().sectionNetItem);
  EXPECT_EQ(live.join(QLatin1Char('\n')).toStdString(), rebuilt.join(QLatin1Char('\n')).toStdString());
}

TEST(BrdDesignManagerPanel, ScreenshotOfTheDevicesWithADeviceChosen)
{
  // The icons and the style sheet are in place before the panel is made, so the picture shows it
  // as the program would and not with bare buttons.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tApplicationSheet sheet;
  tPanelBoard b;
  b.panel->SelectAction()->trigger();
  b.dock->resize(340, 700);
  b.dock->show();
  b.Choose(b.form().sectionComponent, {b.Element("E1")});
  tPanelBoard::Settle();
  // Checks that the choice filled the items list, so that the saved picture shows a device with
  // its contents.
  EXPECT_GT(b.form().sectionComponentItem->TreeView()->model()->rowCount(), 1);
  const QImage picture = SaveScreenshot(b.dock, QStringLiteral("brddesignmanager_devices"));
  EXPECT_GT(CountInk(picture), 1000);
}


// Every parameter change of the window writes the headers anew, the unit among them; the
// listed rows keep their texts and their objects.
TEST(BrdDesignManagerPanel, AParameterChangeKeepsTheListedRows)
{
  tPanelBoard b;
  // The return type is spelled out so that the group comes back as a plain object pointer, which
  // is what the list of chosen objects takes.
  const auto group = [&b](const char* name) -> oAny* { return b.board()->FindGroup(QString::fromLatin1(name)); };
  b.panel->SetView(BrdDesignManager::PCBGroups);
  tPanelBoard::Settle();
  const QStringList groups = PanelBoard::RowTexts(b.form().sectionGroup);
  ASSERT_EQ(groups, (QStringList{"G1||1", "G2||2", "G3||1", "[Ungrouped]||13"}));
  // Kept with the texts because rows can look the same and still have lost the objects behind
  // them. The comparison goes by address and by row order.
  const std::vector<oAny*> groupObjects = RowObjects(b.form().sectionGroup);
  b.ChooseSignals({b.Signal("S1")});
  const QStringList signalItems = PanelBoard::RowTexts(b.form().sectionNetItem);
  ASSERT_EQ(signalItems.size(), 4);
  b.panel->SetView(BrdDesignManager::PCBComponents);
  b.Choose(b.form().sectionComponent, {b.Element("E1")});
  const QStringList deviceItems = PanelBoard::RowTexts(b.form().sectionComponentItem);
  ASSERT_GE(deviceItems.size(), 2);

  // Sent while the devices are showing, so the signal items and the groups are rewritten in views
  // that are out of sight. Each is brought up afterwards and compared with what was read before.
  emit b.window->ParameterChanged();
  tPanelBoard::Settle();
  EXPECT_EQ(PanelBoard::RowTexts(b.form().sectionComponentItem), deviceItems);
  b.panel->SetView(BrdDesignManager::PCBNets);
  EXPECT_EQ(PanelBoard::RowTexts(b.form().sectionNetItem), signalItems);
  b.panel->SetView(BrdDesignManager::PCBGroups);
  EXPECT_EQ(PanelBoard::RowTexts(b.form().sectionGroup), groups);
  EXPECT_EQ(RowObjects(b.form().sectionGroup), groupObjects);
  // A chosen group lists its members.
  b.Choose(b.form().sectionGroup, {group("G2")});
  // Two rows agree with the count of 2 in the text of G2, so the group still leads to its members
  // after the headers were written.
  EXPECT_EQ(b.form().sectionGroupItem->TreeView()->model()->rowCount(), 2);
}

// The window's first showing sends a parameter change too: the Groups view of a freshly
// opened board lists its groups by name.
TEST(BrdDesignManagerPanel, TheShownWindowListsItsGroupsByName)
{
  tPanelBoard b;
  // The window itself is shown before the Groups view is opened, so that the parameter change has
  // already gone through the lists when their rows are read.
  b.window->show();
  tPanelBoard::Settle();
  b.panel->SetView(BrdDesignManager::PCBGroups);
  tPanelBoard::Settle();
  EXPECT_EQ(PanelBoard::RowTexts(b.form().sectionGroup), (QStringList{"G1||1", "G2||2", "G3||1", "[Ungrouped]||13"}));
}

TEST(BrdDesignManagerPanel, ScreenshotOfTheGroupsUnderTheProgramsStyleSheet)
{
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tApplicationSheet sheet;
  tPanelBoard b;
  b.window->show();
  tPanelBoard::Settle();
  b.panel->SetView(BrdDesignManager::PCBGroups);
  b.dock->resize(340, 700);
  tPanelBoard::Settle();
  SaveScreenshot(b.dock, QStringLiteral("brddesignmanager_groups_styled"));
  QTreeView* tree = b.form().sectionGroup->TreeView();
  // Only the area with the rows is grabbed, because visualRect gives its rectangles in the
  // coordinates of the viewport. In a picture of the whole tree they would be off by the height of
  // the header.
  const QImage rows = tree->viewport()->grab().toImage();
  QAbstractItemModel* model = tree->model();
  ASSERT_EQ(model->rowCount(), 4);
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex name = model->index(row, 0);
    EXPECT_FALSE(name.data(Qt::DisplayRole).toString().isEmpty()) << row;
    // A name may be present in the model and still not be painted. Each row's rectangle must
    // therefore hold more than 20 dark pixels, which an empty row would not reach.
    EXPECT_GT(DarkPixels(rows, tree->visualRect(name)), 20) << name.data(Qt::DisplayRole).toString().toStdString();
  }
}

} // namespace
