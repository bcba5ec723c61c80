// The outputs tree of the CAM processor window: adding, duplicating, removing, moving
// and converting outputs, the context menu of each kind of item, the one detail pane
// that shows the current item, and what the panes ask of the window.
#include "camwindow_fixture.h"

#include "cam_ui/UI/autoexcellondetailswidget.h"
#include "cam_ui/UI/bomulpdetailwidget.h"
#include "cam_ui/UI/drillheaderdetails.h"
#include "cam_ui/UI/dxfjobdetailswidget.h"
#include "cam_ui/UI/excellondetailswidget.h"
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/jobheaderdetails.h"
#include "cam_ui/UI/joboldcamdetailwidget.h"
#include "cam_ui/UI/pickandplacedetailwidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twioldcamjobdetail.h"
#include "output/menuplot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <set>

namespace CamJobTreeTest {

using namespace CamWindowTest;

// Finds an action by its object name, so these tests depend on the names given in the window. The
// name is printed when nothing is found, because the callers use the result at once.
QAction* ActionNamed(cCamWindow& window, const char* name)
{
  auto* action = window->findChild<QAction*>(QLatin1String(name));
  EXPECT_NE(action, nullptr) << name;
  return action;
}

// The entries the context menu shows over the item.
QStringList ContextMenuOf(cCamWindow& window, QTreeWidgetItem* item)
{
  // The window is shown and the item scrolled into view first, since the tree gives an empty
  // rectangle for an item it has not laid out, and the centre would then lie over nothing.
  window->show();
  window.Tree()->scrollToItem(item);
  const QPoint point = window.Tree()->visualItemRect(item).center();
  // Calls the slot directly with a point inside the tree, as a right click there would. The slot
  // has to make the item under that point current, because the actions of the menu work on the
  // current item.
  QMetaObject::invokeMethod(window.window, "OnCustomContextMenuRequested", Q_ARG(QPoint, point));
  EXPECT_EQ(window.Tree()->currentItem(), item);
  QStringList entries;
  // The menu keeps its actions and hides those that do not fit the item, so only the visible ones
  // are what a user sees.
  for (QAction* action : window->GetContextMenu()->actions())
    if (action->isVisible())
      entries << action->text();
  window->GetContextMenu()->close();
  return entries;
}

// A section with just enough filled in for these tests. The device decides whether it can be
// converted: "GERBER_RS274X" becomes a Gerber output and "EXCELLON" a drill output, while "PS" and
// "HPGL" stay legacy sections.
cPlotSectionInfo Section(const char* name, const char* device)
{
  cPlotSectionInfo section;
  section.name = QLatin1String(name);
  section.device = QLatin1String(device);
  section.layers = {1, 17, 18};
  section.output = QStringLiteral("%N.out");
  return section;
}

// The legacy sections as the controller keeps them: it drops the section the window
// says goes (by its name here), and all of them when asked.
void KeepLegacySections(cCamWindow& window, const std::vector<cPlotSectionInfo>& sections)
{
  window->SetLegacySections(sections);
  CAMExportWidget* w = window.window;
  // The window itself is the context of the connection, so the handler ends with it. It changes
  // only the list of sections; taking the item out of the tree is left to the window.
  QObject::connect(w, &CAMExportWidget::RequestRemoveDetailJob, w, [w](QTreeWidgetItem* item) {
    std::vector<cPlotSectionInfo> kept = w->GetLegacySections();
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->name == item->text(0)) {
        // Leaves the loop right after erasing, since the iterator is no longer valid then. With
        // two sections of one name only the first would go.
        kept.erase(it);
        break;
      }
    w->SetLegacySections(kept);
  });
  QObject::connect(w, &CAMExportWidget::RequestRemoveAllOldCamSections, w,
                   [w]() { w->SetLegacySections({}); });
  // The tree items are made from the list set above, so the group is built last.
  w->RebuildLegacyGroup();
}

// Adds one output of each kind to a loaded job and checks where it lands, what it contains, that
// it alone is selected and that its pane is the one shown.
TEST(CamJobTreeAdding, EachNewOutputGoesToItsGroupSelectedWithItsDefaults)
{
  struct tCase {
    const char* action;
    int group;
    int type;
    const char* text;
    QString json;
    const char* pane;
  };
  // Most defaults are taken from the panes that define them, so the test follows a change there.
  // The Excellon one is written out, because its name and layers come from the span 1 to 16.
  const std::vector<tCase> cases = {
      {"actionNewGerber", CamItemGerberContainer, CamItemGerberDetail, "Other",
       GerberJobDetailsWidget::GetDefaultOutputJson(QStringLiteral("Other")), "GerberJobDetailsWidget"},
      {"actionNewExcellon", CamItemDrillContainer, CamItemExcellonDetail, "Excellon 1 - 16",
       R"({"name": "Excellon 1 - 16", "filename_format": "%DRILLPREFIX/drills_%FROM_%TO.xln", "type": "excellon",
           "layers": {"from": 1, "to": 16}, "drills": {"VIA": true, "NPTH": true, "PTH": true}})",
       "ExcellonDetailsWidget"},
      {"actionNewAutoExcellon", CamItemDrillContainer, CamItemAutoExcellonDetail, "Auto Drill",
       AutoExcellonDetailsWidget::DefaultJson(), "AutoExcellonDetailsWidget"},
      {"actionNewBom", CamItemAssemblyContainer, CamItemBomDetail, "Bill of Material",
       BOMULPDetailWidget::DefaultJson(), "BOMULPDetailWidget"},
      {"actionNewPickAndPlace", CamItemAssemblyContainer, CamItemPickAndPlaceDetail, "Pick and Place",
       PickAndPlaceDetailWidget::DefaultJobJson(), "PickAndPlaceDetailWidget"},
      {"actionNewDxf", CamItemDrawingContainer, CamItemDxfDetail, "dxf (DXF)",
       DxfJobDetailsWidget::DefaultJson(), "DxfJobDetailsWidget"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.action);
    cCamWindow window;
    window.Load(Template(QStringLiteral("template_2_layer.cam")));
    const int before = window.Group(c.group)->childCount();
    // Set after the load, so that only requests caused by the new output are counted.
    auto checks = Spy(window.window, &CAMExportWidget::RequestCheckJobWarnings);
    ActionNamed(window, c.action)->trigger();
    ASSERT_EQ(window.Group(c.group)->childCount(), before + 1);
    // A new output goes behind the ones the job already has.
    Job* added = window.Children(c.group).last();
    EXPECT_EQ(added->type(), c.type);
    EXPECT_EQ(added->text(0), QLatin1String(c.text));
    // Both sides pass through the same parser and writer, so spaces and the order of members in
    // the default text do not matter.
    EXPECT_EQ(Compact(added->GetJson()), Compact(QJsonDocument::fromJson(c.json.toUtf8()).object()));
    EXPECT_EQ(window.Tree()->currentItem(), added);
    // The whole selection is compared: the new output replaces what was selected before and is not
    // added to it.
    EXPECT_EQ(window.Tree()->selectedItems(), QList<QTreeWidgetItem*>{added});
    EXPECT_EQ(window.VisiblePanes(), QStringList{QLatin1String(c.pane)});
    // New drill outputs may cover the stackup now.
    EXPECT_EQ(checks->size(), c.group == CamItemDrillContainer ? 1u : 0u);
  }
}

TEST(CamJobTreeAdding, TheAddMenuAndTheDefaultsOfTheNewOutputs)
{
  cCamWindow window;
  QStringList entries;
  for (QAction* action : window->GetAddOutputMenu()->actions())
    entries << action->text();
  // The order counts as well, since this is the menu as it opens.
  EXPECT_EQ(entries, (QStringList{"New Gerber output", "New Excellon output", "New Auto Excellon output",
                                  "New BOM output", "New Pick And Place output", "New DXF output",
                                  "Open Legacy CAM job"}));
  // The stored name is empty, while the tree shows "Other" for the same output in the test above.
  // The text of the item can therefore not be taken for the name in the job.
  EXPECT_EQ(
      Compact(
          QJsonDocument::fromJson(GerberJobDetailsWidget::GetDefaultOutputJson("Other").toUtf8()).object()),
      Compact(Json(R"({"filename_format": "%PREFIX/%FF.gbr", "polarity": "positive", "name": "",
                             "board_outline": false, "milling": false, "type": "gerber_layer", "layers": [],
                             "config": {"file_function": "Other", "description": "Other"}})")));
  // The stored names that differ from the menu's.
  EXPECT_TRUE(
      GerberJobDetailsWidget::GetDefaultOutputJson("Keepout").contains(QLatin1String("\"Keep-out\"")));
  EXPECT_TRUE(GerberJobDetailsWidget::GetDefaultOutputJson("Paste").contains(QLatin1String("\"Paste\"")));
  // A name that is not in the list gives an empty text and no half-filled output.
  EXPECT_TRUE(GerberJobDetailsWidget::GetDefaultOutputJson("Copperx").isEmpty());
  // Compared as text and not as JSON, so the blanks around the colons count too.
  EXPECT_EQ(PickAndPlaceDetailWidget::DefaultJobJson(),
            QStringLiteral("{\"name\" : \"Pick and Place\",\"type\" : \"pick_and_place\",\"output_format\" : "
                           "\"txt\",\"filename_format\" : \"%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE\"}"));
  // Only the length is fixed here; the content is compared in the test of the add actions above.
  EXPECT_EQ(AutoExcellonDetailsWidget::DefaultJson().size(), 200);
}

// Types are matched exactly: "DXF" is an output and "dxf" is not, while "bom" is one and "BOM" is
// not. Nothing may be added for a type that does not match.
TEST(CamJobTreeAdding, OutputTypesAreReadWithTheirLetterCase)
{
  struct tCase {
    const char* type;
    int added;
  };
  const std::vector<tCase> cases = {
      {"gerber_layer", CamItemGerberDetail},
      {"DXF", CamItemDxfDetail},
      {"dxf", 0},
      {"excellon", CamItemExcellonDetail},
      {"Excellon", 0},
      {"autodrills", CamItemAutoExcellonDetail},
      {"bom", CamItemBomDetail},
      {"BOM", 0},
      {"pick_and_place", CamItemPickAndPlaceDetail},
      {"", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.type);
    cCamWindow window;
    Job* added = window->AddOutputFromJson(QJsonObject{{"type", QLatin1String(c.type)}, {"name", "n"}});
    // A refused type gives a null pointer, which is turned into 0 to compare it with the table.
    EXPECT_EQ(added ? added->type() : 0, c.added);
    int outputs = 0;
    // Goes through the whole tree and counts the items with a parent, so an output put into a
    // wrong group would be seen too. Groups have no parent and do not count.
    for (QTreeWidgetItemIterator it(window.Tree()); *it; ++it)
      outputs += (*it)->parent() ? 1 : 0;
    EXPECT_EQ(outputs, c.added ? 1 : 0);
  }
}

TEST(CamJobTreeEditing, DuplicateAppendsACopyWithNameAndSpan)
{
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  // After the job's automatic and non-plated drills.
  window->CreateNewExcellonJobDetail(2, 15);
  // Added behind the span so that the span is not the last item; otherwise a copy put right after
  // its source could not be told from one put at the end.
  window->CreateNewAutoExcellonJobDetail();
  // Index 2, because the two drills of the job come first: 0 automatic, 1 non-plated, 2 the span,
  // 3 the new automatic one.
  Job* span = window.Children(CamItemDrillContainer).at(2);
  ASSERT_EQ(span->text(0), QStringLiteral("Excellon 2 - 15"));
  window->SelectJobItem(span);
  ActionNamed(window, "actionDuplicate")->trigger();
  const QList<Job*> drills = window.Children(CamItemDrillContainer);
  // Two from the job, two added and one copy. The copy is the last of the five and not the
  // neighbour of its source.
  ASSERT_EQ(drills.size(), 5);
  EXPECT_EQ(drills.last()->text(0), QStringLiteral("Excellon 2 - 15"));
  // The same content in another item: the copy has its own place in the tree and can be edited
  // without its source.
  EXPECT_EQ(drills.last()->GetJson(), span->GetJson());
  EXPECT_NE(drills.last(), span);
  EXPECT_EQ(window.Tree()->currentItem(), drills.last());
  // A legacy section has no output type to copy.
  window->SetLegacySections({Section("Top", "GERBER_RS274X")});
  window->SelectJobItem(window->RebuildLegacyGroup()->child(0));
  const int before = window.Tree()->topLevelItemCount();
  ActionNamed(window, "actionDuplicate")->trigger();
  EXPECT_EQ(window.Children(CamItemOldCamContainer).size(), 1);
  // Neither the legacy group nor the top level of the tree has grown, so the copy was not put
  // anywhere else either.
  EXPECT_EQ(window.Tree()->topLevelItemCount(), before);
}

// Removes the selected item with the button and checks what is left, what becomes current and
// whether the warnings are checked again. A selected group must keep its place and its outputs.
TEST(CamJobTreeEditing, TheMinusButtonRemovesOutputsButNeverGroups)
{
  struct tCase {
    const char* what;
    int group;
    int selected; // -1: the group itself
    QStringList left;
    int current; // -1: nothing of the group current
    bool alone = false; // the group's outputs after the first are removed before
  };
  const QStringList assembly = {"Bill of Material", "Pick and Place"};
  const std::vector<tCase> cases = {
      {"a group", CamItemAssemblyContainer, -1, assembly, -1},
      {"the first", CamItemAssemblyContainer, 0, {"Pick and Place"}, 0},
      {"the last", CamItemAssemblyContainer, 1, {"Bill of Material"}, 0},
      {"the first drills", CamItemDrillContainer, 0, {"Non-plated Drill"}, 0},
      {"the only one", CamItemDrillContainer, 0, {}, -1, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    window.Load(Template(QStringLiteral("template_2_layer.cam")));
    Job* group = window.Group(c.group);
    // Brings the group down to one output with the same button. Index 1 is taken each time because
    // the following outputs move up into it.
    while (c.alone && group->childCount() > 1) {
      window->SelectJobItem(group->child(1));
      window.Form().btnMinus->click();
    }
    ASSERT_TRUE(!c.alone || group->childCount() == 1);
    QTreeWidgetItem* chosen = c.selected < 0 ? group : group->child(c.selected);
    window->SelectJobItem(chosen);
    // Set only now, so that the removals made to prepare the case are not counted.
    auto checks = Spy(window.window, &CAMExportWidget::RequestCheckJobWarnings);
    window.Form().btnMinus->click();
    EXPECT_EQ(window.Texts(c.group), c.left);
    // Each output removed has the warnings checked once, in the assembly group as well. A click on
    // a group removes nothing and so asks for nothing.
    EXPECT_EQ(checks->size(), c.selected < 0 ? 0u : 1u);
    QTreeWidgetItem* current = window.Tree()->currentItem();
    // The neighbour becomes current. With two outputs, removing index 0 moves the second up to
    // index 0, and removing index 1 falls back to index 0, so both cases expect the same index.
    // When the last output goes, no item of the group is current.
    if (c.current < 0)
      EXPECT_TRUE(!current || current->parent() != group);
    else
      EXPECT_EQ(current, group->child(c.current));
  }
}

// An output moves by one place within its group, and a move past either end does nothing. The
// order is read from the written job and not from the tree, since the job is what gets saved.
TEST(CamJobTreeEditing, MovingKeepsTheFirstAndTheLastInPlace)
{
  struct tCase {
    const char* what;
    int selected;
    bool up;
    QStringList order;
  };
  const std::vector<tCase> cases = {
      {"first up", 0, true, {"a", "b", "c"}},
      {"last down", 2, false, {"a", "b", "c"}},
      {"middle up", 1, true, {"b", "a", "c"}},
      {"middle down", 1, false, {"a", "c", "b"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    window.Load(Json(R"({"outputs": [{"output_type": "drawing", "outputs": [
        {"type": "DXF", "name": "a"}, {"type": "DXF", "name": "b"}, {"type": "DXF", "name": "c"}]}]})"));
    Job* moved = window.Children(CamItemDrawingContainer).at(c.selected);
    window->SelectJobItem(moved);
    (c.up ? window.Form().btnJobUp : window.Form().btnJobDown)->click();
    QStringList order;
    // The drawings are the fourth group the window writes, whatever the loaded job contained,
    // hence index 3.
    for (const QJsonValue& output :
         window->GetCamJob().value("outputs").toArray()[3].toObject().value("outputs").toArray())
      order << output.toObject().value(QLatin1String("name")).toString();
    EXPECT_EQ(order, c.order);
    // Moving takes the item out of the tree for a moment, which could make another one current.
    // Selection and pane have to stay with the moved output, so that the next click moves it
    // again.
    EXPECT_EQ(window.Tree()->currentItem(), moved);
    EXPECT_TRUE(moved->isSelected());
    // The order of the outputs is part of the job: a move that happened counts as a change, and
    // one refused at the end of the list does not.
    EXPECT_EQ(window->IsJobModified(window->GetCamJob()), order != QStringList({"a", "b", "c"}));
    EXPECT_EQ(window.VisiblePanes(), QStringList{"DxfJobDetailsWidget"});
  }
  // A group does not move.
  cCamWindow window;
  window->SelectJobItem(window.Group(CamItemDrillContainer));
  window.Form().btnJobUp->click();
  // The drill group is second among the top-level items and stays there.
  EXPECT_EQ(window.Tree()->indexOfTopLevelItem(window.Group(CamItemDrillContainer)), 1);
}

TEST(CamJobTreeEditing, DeleteAllEmptiesTheGroupAndTellsTheControllerOfLegacySections)
{
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  // The sections are kept the way the controller keeps them, so that the request made below has an
  // effect on the list.
  KeepLegacySections(window, {Section("Top", "GERBER_RS274X"), Section("Plot", "PS")});
  auto removeAll = Spy(window.window, &CAMExportWidget::RequestRemoveAllOldCamSections);
  window->SelectJobItem(window.Group(CamItemGerberContainer));
  ActionNamed(window, "actionDeleteAll")->trigger();
  // Only the group that is current is emptied. The request about legacy sections belongs to the
  // legacy group and must not be made for Gerber outputs.
  EXPECT_TRUE(window.Children(CamItemGerberContainer).isEmpty());
  EXPECT_EQ(window.Children(CamItemOldCamContainer).size(), 2);
  EXPECT_TRUE(removeAll->empty());

  window->SelectJobItem(window.Group(CamItemOldCamContainer));
  ActionNamed(window, "actionDeleteAll")->trigger();
  // One request stands for all sections, not one for each. The handler set up above then clears
  // the list, which is why the window has no sections afterwards.
  EXPECT_EQ(removeAll->size(), 1u);
  EXPECT_TRUE(window.Children(CamItemOldCamContainer).isEmpty());
  EXPECT_TRUE(window->GetLegacySections().empty());
  // The assembly group is untouched by either.
  EXPECT_EQ(window.Children(CamItemAssemblyContainer).size(), 2);
}

// Converts sections in each way the window offers. A converted section leaves the legacy group and
// appears under its name as a Gerber or drill output.
TEST(CamJobTreeLegacy, ConvertingSectionsMakesOutputsAndLeavesTheOthers)
{
  struct tCase {
    const char* what;
    std::function<void(cCamWindow&)> act;
    QStringList legacyLeft;
    QStringList gerber;
    QStringList drill;
    int upgraded;
    int removed;
  };
  // Sections are picked by their position: 0 is "Top", 1 is "Plot" and 2 is "Drills". The item is
  // looked up when the case runs, because each case has its own window.
  const auto section = [](cCamWindow& window, int index) {
    return window.Children(CamItemOldCamContainer).at(index);
  };
  const std::vector<tCase> cases = {
      {"the convert entry",
       [&](cCamWindow& w) {
         // The convert entry works on the current item, so the section is selected first.
         w->SelectJobItem(section(w, 0));
         ActionNamed(w, "actionUpgradeItem")->trigger();
       },
       {"Plot", "Drills"},
       {"Top"},
       {},
       1,
       1},
      {"a double-click",
       [&](cCamWindow& w) { emit w.Tree()->itemDoubleClicked(section(w, 2), 0); },
       {"Top", "Plot"},
       {},
       {"Drills"},
       1,
       1},
      {"a double-click on what does not convert",
       [&](cCamWindow& w) {
         // "Plot" has the device "PS", which does not convert, and the second item is a group.
         // Neither may change anything or send a signal.
         emit w.Tree()->itemDoubleClicked(section(w, 1), 0);
         emit w.Tree()->itemDoubleClicked(w.Group(CamItemGerberContainer), 0);
       },
       {"Top", "Plot", "Drills"},
       {},
       {},
       0,
       0},
      {"convert all",
       [&](cCamWindow& w) {
         // The legacy group is current here, as it is when the entry is chosen from its menu.
         w->SelectJobItem(w.Group(CamItemOldCamContainer));
         ActionNamed(w, "actionUpgradeAll")->trigger();
       },
       {"Plot"},
       {"Top"},
       {"Drills"},
       1,
       2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    KeepLegacySections(
        window, {Section("Top", "GERBER_RS274X"), Section("Plot", "PS"), Section("Drills", "EXCELLON")});
    // Set after the sections are in place, so that only the signals of the conversion are counted.
    auto upgraded = Spy(window.window, &CAMExportWidget::ItemsUpgraded);
    auto removed = Spy(window.window, &CAMExportWidget::RequestRemoveDetailJob);
    c.act(window);
    EXPECT_EQ(window.Texts(CamItemOldCamContainer), c.legacyLeft);
    EXPECT_EQ(window.Texts(CamItemGerberContainer), c.gerber);
    EXPECT_EQ(window.Texts(CamItemDrillContainer), c.drill);
    // ItemsUpgraded comes once for an action, however many sections it converts, while the removal
    // is told for each section. "Convert all" therefore gives 1 and 2.
    EXPECT_EQ(int(upgraded->size()), c.upgraded);
    EXPECT_EQ(int(removed->size()), c.removed);
  }
}

TEST(CamJobTreeLegacy, ConvertAllWithNothingConvertibleChangesNothing)
{
  cCamWindow window;
  KeepLegacySections(window, {Section("Plot", "PS"), Section("Pen", "HPGL")});
  auto upgraded = Spy(window.window, &CAMExportWidget::ItemsUpgraded);
  // The entry works on the legacy group, whatever else is current: the outputs of
  // another group are never taken out.
  window->CreateNewGerberJobDetail();
  // Makes another group current on purpose. An action that took the current item for the legacy
  // group would work on the Gerber output here.
  window->SelectJobItem(window.Group(CamItemGerberContainer));
  ActionNamed(window, "actionUpgradeAll")->trigger();
  EXPECT_EQ(window.Texts(CamItemOldCamContainer), (QStringList{"Plot", "Pen"}));
  EXPECT_EQ(window.Texts(CamItemGerberContainer), QStringList{"Other"});
  // With nothing to convert the signal is left out entirely, so a receiver can take it to mean
  // that something was converted.
  EXPECT_TRUE(upgraded->empty());
}

// Checks the order of a removal: the controller hears of the section while its item is still in
// the tree, because it needs the item to find the section. Only then does the item go.
TEST(CamJobTreeLegacy, ASectionLeavesTheTreeAfterTheControllerWasTold)
{
  cCamWindow window;
  KeepLegacySections(window, {Section("Top", "GERBER_RS274X"), Section("Bottom", "GERBER_RS274X")});
  bool inTreeWhenTold = false;
  // Qt calls handlers in the order they were connected, so this one runs after the one that drops
  // the section from the list. The item must still have its parent even then.
  QObject::connect(window.window, &CAMExportWidget::RequestRemoveDetailJob, window.window,
                   [&inTreeWhenTold](QTreeWidgetItem* item) { inTreeWhenTold = item->parent() != nullptr; });
  auto tabs = Spy(window.window, &CAMExportWidget::OnRequestSelectOldCamTab);
  window->SelectJobItem(window.Children(CamItemOldCamContainer).at(1));
  ASSERT_FALSE(tabs->empty());
  // Selecting a section asks for the legacy tab of the same index, 1 for "Bottom".
  EXPECT_EQ(std::get<0>(tabs->back()), 1u);
  window->SelectJobItem(window.Children(CamItemOldCamContainer).at(0));
  ActionNamed(window, "actionDelete")->trigger();
  EXPECT_TRUE(inTreeWhenTold);
  EXPECT_EQ(window.Texts(CamItemOldCamContainer), QStringList{"Bottom"});
  auto* left = dynamic_cast<TWIOldCamJobDetail*>(window.Children(CamItemOldCamContainer).at(0));
  // "Bottom" had index 1 and has to become 0 once "Top" is gone. With its old index it would point
  // behind the end of a list of one section.
  EXPECT_EQ(left->GetSectionIndex(), 0u);
  EXPECT_TRUE(left->IsConvertible());
}

// Follows the legacy editor through its time in the window: it is taken into the legacy pane,
// shown for a section, hidden for the group, and let go when the window is destroyed.
TEST(CamJobTreeLegacy, TheLegacyWidgetIsEmbeddedAndShownForSectionsOnly)
{
  cCamWindow window;
  window->SetLegacySections({Section("Top", "GERBER_RS274X")});
  QWidget legacyOwner;
  // Starts as the child of another widget, so that the window has to take it over when it is
  // announced.
  auto* editor = new QWidget(&legacyOwner);
  emit window->OldCamWidgetLoaded(editor);
  EXPECT_EQ(window->GetLegacyWidget(), editor);
  EXPECT_EQ(window->GetLegacyPane()->GetContentWidget(), editor);
  // The test never rebuilds the legacy group itself: announcing the editor is enough to fill it
  // from the sections.
  ASSERT_EQ(window.Texts(CamItemOldCamContainer), QStringList{"Top"});
  EXPECT_TRUE(window.Group(CamItemOldCamContainer)->isExpanded());
  // isVisible() is true only when all parents are shown too, so without this the editor would
  // count as hidden in both cases.
  window->show();
  window->SelectJobItem(window.Group(CamItemOldCamContainer));
  EXPECT_EQ(window.VisiblePanes(), QStringList{"joboldcamjobdetail"});
  // The group and its sections share one pane, so the name of the pane alone does not tell them
  // apart. What differs is whether the editor inside is shown.
  EXPECT_FALSE(editor->isVisible());
  window->SelectJobItem(window.Children(CamItemOldCamContainer).at(0));
  EXPECT_EQ(window.VisiblePanes(), QStringList{"joboldcamjobdetail"});
  EXPECT_TRUE(editor->isVisible());
  // The window goes before the editor. A widget destroys its children, so the editor can only be
  // used below because the window has let go of it.
  delete window.window.data();
  EXPECT_EQ(editor->parentWidget(), nullptr);
  // It has no parent any more, so nothing else would delete it.
  delete editor;
}

// Opens the menu over each kind of item twice, before and after a board is there. For outputs and
// the groups of the job the board adds "Export" at the end and nothing else; for the legacy group
// and its sections it changes nothing.
TEST(CamJobTreeMenus, TheContextMenuOfEachKindOfItem)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString board = folder.filePath(QStringLiteral("demo.brd"));
  struct tCase {
    const char* what;
    std::function<QTreeWidgetItem*(cCamWindow&)> item;
    QStringList noBoard;
    QStringList withBoard;
  };
  // Makes a function that finds the first item of a type in the window it is given. The type is
  // captured by value, since the function outlives this call.
  const auto first = [](int type) {
    return [type](cCamWindow& w) -> QTreeWidgetItem* { return w.First(type); };
  };
  const QStringList outputEntries = {"Delete", "Duplicate"};
  const QStringList withExport = {"Delete", "Duplicate", "Export"};
  const std::vector<tCase> cases = {
      {"Gerber group",
       first(CamItemGerberContainer),
       {"New Gerber output", "Delete all"},
       {"New Gerber output", "Delete all", "Export"}},
      {"drill group",
       first(CamItemDrillContainer),
       {"New Excellon output", "New Auto Excellon output", "Delete all",
        "Generate Excellon outputs based on PCB stackup"},
       {"New Excellon output", "New Auto Excellon output", "Delete all",
        "Generate Excellon outputs based on PCB stackup", "Export"}},
      {"drawing group",
       first(CamItemDrawingContainer),
       {"New DXF output", "Delete all"},
       {"New DXF output", "Delete all", "Export"}},
      {"assembly group",
       first(CamItemAssemblyContainer),
       {"New BOM output", "New Pick And Place output", "Delete all"},
       {"New BOM output", "New Pick And Place output", "Delete all", "Export"}},
      {"legacy group",
       first(CamItemOldCamContainer),
       {"Open Legacy CAM job", "Delete all", "Convert all eligible legacy sections to new CAM format"},
       {"Open Legacy CAM job", "Delete all", "Convert all eligible legacy sections to new CAM format"}},
      {"Gerber output", first(CamItemGerberDetail), outputEntries, withExport},
      {"Excellon output", first(CamItemExcellonDetail), outputEntries, withExport},
      {"Auto-Excellon output", first(CamItemAutoExcellonDetail), outputEntries, withExport},
      {"DXF output", first(CamItemDxfDetail), outputEntries, withExport},
      {"pick-and-place output", first(CamItemPickAndPlaceDetail), outputEntries, withExport},
      {"BOM output", first(CamItemBomDetail), outputEntries, withExport},
      {"convertible section",
       [](cCamWindow& w) { return w.Children(CamItemOldCamContainer).at(0); },
       {"Open Legacy CAM job", "Delete", "Convert legacy section to new CAM format"},
       {"Open Legacy CAM job", "Delete", "Convert legacy section to new CAM format"}},
      {"other section",
       [](cCamWindow& w) { return w.Children(CamItemOldCamContainer).at(1); },
       {"Open Legacy CAM job", "Delete"},
       {"Open Legacy CAM job", "Delete"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cCamWindow window;
    window.Load(Template(QStringLiteral("template_2_layer.cam")));
    // The Excellon and DXF outputs and the legacy sections are added so that every kind of item in
    // the table can be found.
    window->CreateNewExcellonJobDetail();
    window->CreateNewDXFJobDetail();
    window->SetLegacySections({Section("Top", "GERBER_RS274X"), Section("Plot", "PS")});
    window->RebuildLegacyGroup();
    ASSERT_NE(c.item(window), nullptr);
    EXPECT_EQ(ContextMenuOf(window, c.item(window)), c.noBoard);
    // With a board and its schematic beside it.
    ASSERT_TRUE(QFile(board).open(QIODevice::WriteOnly));
    // The temporary file objects close at once and leave empty files. That they exist is enough,
    // as nothing reads them here. The schematic has the base name of the board and lies beside it,
    // which the BOM output needs for its "Export".
    ASSERT_TRUE(QFile(folder.filePath(QStringLiteral("demo.sch"))).open(QIODevice::WriteOnly));
    window->SetBoard(board);
    // The path is set before the signal, so that whoever handles the new board already finds it.
    emit window->NewBoardLoaded();
    EXPECT_EQ(ContextMenuOf(window, c.item(window)), c.withBoard);
    QFile::remove(folder.filePath(QStringLiteral("demo.sch")));
  }
}

// The BOM is made from the schematic, so with the board alone its export is off in three places:
// the item, the pane and the context menu. The test goes from the missing file to the present one
// within one window.
TEST(CamJobTreeMenus, ABillOfMaterialsNeedsTheSchematicOfTheBoard)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString board = folder.filePath(QStringLiteral("demo.brd"));
  const QString schematic = folder.filePath(QStringLiteral("demo.sch"));
  ASSERT_TRUE(QFile(board).open(QIODevice::WriteOnly));
  cCamWindow window;
  window->SetBoard(board);
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  emit window->NewBoardLoaded();
  auto* bom = dynamic_cast<TWIBOMULPJobDetail*>(window.First(CamItemBomDetail));
  ASSERT_NE(bom, nullptr);
  window->SelectJobItem(bom);
  EXPECT_FALSE(bom->IsSchematicAvailable());
  EXPECT_EQ(bom->toolTip(0), QStringLiteral("<p>BOM requires schematic file</p>"));
  // The tooltip, the pane and the menu have to agree, or a user could start from one what another
  // refuses.
  EXPECT_FALSE(window->GetBomPane()->IsExportEnabled());
  EXPECT_EQ(ContextMenuOf(window, bom), (QStringList{"Delete", "Duplicate"}));
  // The check of the outputs finds nothing else to say and keeps the reason.
  window->RefreshOutputWarnings();
  EXPECT_EQ(bom->toolTip(0), QStringLiteral("<p>BOM requires schematic file</p>"));

  ASSERT_TRUE(QFile(schematic).open(QIODevice::WriteOnly));
  // Asks for the files to be looked at again after the schematic was made. The reason on the item
  // has to go as well, not only the lock on the export.
  window->UpdateBomAvailability();
  EXPECT_TRUE(bom->IsSchematicAvailable());
  EXPECT_TRUE(bom->toolTip(0).isEmpty());
  EXPECT_TRUE(window->GetBomPane()->IsExportEnabled());
  EXPECT_EQ(ContextMenuOf(window, bom), (QStringList{"Delete", "Duplicate", "Export"}));
}

// Walks through the whole tree and selects each item. Just one pane may be visible each time, so
// the pane of the item before has to be hidden.
TEST(CamJobTreePanes, OnePaneAtATimeForEveryKindOfItem)
{
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  window->CreateNewExcellonJobDetail();
  window->CreateNewDXFJobDetail();
  window->SetLegacySections({Section("Top", "GERBER_RS274X")});
  window->RebuildLegacyGroup();
  // Every type of item has its pane here. The legacy group and its sections share one, which is
  // why there are fewer panes than types.
  const std::map<int, QString> paneOf = {
      {CamItemGerberContainer, "JobHeaderDetails"},
      {CamItemGerberDetail, "GerberJobDetailsWidget"},
      {CamItemDrillContainer, "DrillHeaderDetails"},
      {CamItemOldCamContainer, "joboldcamjobdetail"},
      {CamItemOldCamDetail, "joboldcamjobdetail"},
      {CamItemExcellonDetail, "ExcellonDetailsWidget"},
      {CamItemAutoExcellonDetail, "AutoExcellonDetailsWidget"},
      {CamItemDrawingContainer, "DrawingHeaderDetails"},
      {CamItemDxfDetail, "DxfJobDetailsWidget"},
      {CamItemAssemblyContainer, "AssemblyContainerWidget"},
      {CamItemBomDetail, "BOMULPDetailWidget"},
      {CamItemPickAndPlaceDetail, "PickAndPlaceDetailWidget"},
  };
  std::set<int> seen;
  for (QTreeWidgetItemIterator it(window.Tree()); *it; ++it) {
    SCOPED_TRACE(qPrintable((*it)->text(0)));
    window->SelectJobItem(*it);
    // at() throws for a type that is not in the map, so a new kind of item in the tree cannot pass
    // unnoticed.
    EXPECT_EQ(window.VisiblePanes(), QStringList{paneOf.at((*it)->type())});
    EXPECT_EQ(window->GetCurrentJobItem(), *it);
    seen.insert((*it)->type());
  }
  // The other direction: every type in the map was met in the tree, so no entry goes untested
  // because the job had no such output.
  EXPECT_EQ(seen.size(), paneOf.size());
  // Each pane is bound to the item it shows.
  EXPECT_EQ(window->GetJobHeaderPane()->GetJob(), window.Group(CamItemGerberContainer));
  // The pane is still bound to its output although other items were selected since: being hidden
  // does not unbind it.
  EXPECT_EQ(window->GetPickAndPlacePane()->GetJob(), window.First(CamItemPickAndPlaceDetail));
  // The Excellon pane last showed the output added after the job's own.
  Job* lastExcellon = nullptr;
  for (Job* item : window.Children(CamItemDrillContainer))
    if (item->type() == CamItemExcellonDetail)
      lastExcellon = item;
  EXPECT_EQ(window->GetExcellonPane()->GetJob(), lastExcellon);
  // There are two Excellon outputs, the job's own and the added one. Were they the same item, the
  // check before would say nothing about which was shown last.
  EXPECT_NE(lastExcellon, window.First(CamItemExcellonDetail));
}

// Whether every preview asked for is that of the output, with its layers and switches.
bool AllPreviewsOf(const tCalls<std::vector<uint>, bool, bool, const Job*>& previews, const Job* item,
                   const std::vector<uint>& layers, bool shape, bool milling)
{
  // Every request is compared, not only the last, because one item may ask several times. A single
  // request for another output or with other layers fails the whole check.
  for (const auto& preview : *previews)
    if (preview != std::make_tuple(layers, shape, milling, item))
      return false;
  // Without any request the loop would find nothing wrong, so an empty list counts as a failure.
  return !previews->empty();
}

TEST(CamJobTreePanes, GerberPreviewsAreAskedForOnlyOutsideALoad)
{
  cCamWindow window;
  // Set before the load, since the requests made during it are what the first check is about.
  auto previews = Spy(window.window, &CAMExportWidget::RequestUpdatePreview);
  window.Load(Json(R"({"outputs": [{"output_type": "gerber", "outputs": [
      {"type": "gerber_layer", "name": "Top", "layers": [1, 17, 18], "board_outline": true},
      {"type": "gerber_layer", "name": "Mask", "layers": [29], "milling": true}]}]})"));
  // Loading shows each new output without a preview; the first is selected at the end.
  Job* top = window.Children(CamItemGerberContainer).at(0);
  Job* mask = window.Children(CamItemGerberContainer).at(1);
  // Two outputs were loaded, yet all requests are for the first one. "board_outline" gives the
  // first switch; "milling" is not in the job and counts as false.
  EXPECT_TRUE(AllPreviewsOf(previews, top, {1, 17, 18}, true, false));
  previews->clear();
  window->SelectJobItem(mask);
  // "Mask" has the switches the other way round, so mixing up the two would show here.
  EXPECT_TRUE(AllPreviewsOf(previews, mask, {29}, false, true));
  // A header and then an output: the header's pane goes first.
  previews->clear();
  window->SelectJobItem(window.Group(CamItemGerberContainer));
  EXPECT_EQ(window.VisiblePanes(), QStringList{"JobHeaderDetails"});
  // A group has no preview of its own and must not ask for that of the output shown before.
  EXPECT_TRUE(previews->empty());
  // Back to the output seen before the header: although its pane was bound to another output
  // meanwhile, it has to ask for the preview again.
  window->SelectJobItem(top);
  EXPECT_EQ(window.VisiblePanes(), QStringList{"GerberJobDetailsWidget"});
  EXPECT_TRUE(AllPreviewsOf(previews, top, {1, 17, 18}, true, false));
}

// The panes do not know the controller; their requests pass through signals of the window. This
// goes through the panes one by one and checks that a request made in a pane comes out of the
// window with the right content.
TEST(CamJobTreePanes, PanesReachTheControllerThroughTheWindow)
{
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  // The span 1 to 2 differs from that of a new output by default, so its preview can be recognized
  // further down.
  window->CreateNewExcellonJobDetail(1, 2);
  window->CreateNewDXFJobDetail();
  auto runs = Spy(window.window, &CAMExportWidget::RequestProcessJob);
  auto names = Spy(window.window, &CAMExportWidget::RequestFileNameResolution);
  auto drills = Spy(window.window, &CAMExportWidget::RequestUpdateDrillPreview);
  auto checks = Spy(window.window, &CAMExportWidget::RequestCheckJobWarnings);
  auto autoFiles = Spy(window.window, &CAMExportWidget::RequestGenerateAutoDrillFileList);
  auto images = Spy(window.window, &CAMExportWidget::RequestExportGerberPreviewImage);

  struct tCase {
    const char* what;
    int type;
    // A plain function pointer is enough, as the functions in the table capture nothing. Each
    // returns its pane as a QWidget, so one table can hold panes of different classes.
    QWidget* (*pane)(CAMExportWidget*);
    const char* template_;
  };
  const std::vector<tCase> cases = {
      {"Gerber", CamItemGerberDetail, [](CAMExportWidget* w) -> QWidget* { return w->GetGerberPane(); },
       "%PREFIX/copper_top.gbr"},
      // The job's own Excellon output, of the non-plated holes.
      {"Excellon", CamItemExcellonDetail, [](CAMExportWidget* w) -> QWidget* { return w->GetExcellonPane(); },
       "%DRILLPREFIX/drill_%FROM_%TO_npth.xln"},
      {"DXF", CamItemDxfDetail, [](CAMExportWidget* w) -> QWidget* { return w->GetDxfPane(); },
       "%DRAWINGPREFIX/%N.dxf"},
      {"BOM", CamItemBomDetail, [](CAMExportWidget* w) -> QWidget* { return w->GetBomPane(); },
       "%ASSEMBLYPREFIX/%N"},
      {"pick and place", CamItemPickAndPlaceDetail,
       [](CAMExportWidget* w) -> QWidget* { return w->GetPickAndPlacePane(); },
       "%ASSEMBLYPREFIX/PnP_%N_%BOARDSIDE"},
      {"Auto-Excellon", CamItemAutoExcellonDetail,
       [](CAMExportWidget* w) -> QWidget* { return w->GetAutoExcellonPane(); }, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    names->clear();
    runs->clear();
    // The first of its type is the output from the job where the job has one, which is why the
    // Excellon template is the one for non-plated holes and not that of the span added above.
    Job* item = window.First(c.type);
    window->SelectJobItem(item);
    // Each pane but the automatic drills one asks for its name resolved.
    if (c.template_) {
      ASSERT_FALSE(names->empty());
      // The last request is taken, since a pane may ask more than once while it is filled. Its
      // text is the template of the output with the placeholders still in it.
      EXPECT_EQ(std::get<0>(names->back()), QLatin1String(c.template_));
    } else {
      EXPECT_TRUE(names->empty());
    }
    QWidget* pane = c.pane(window.window);
    // The signal is sent by name, because QWidget has no such member and the meta-object of the
    // real class does.
    QMetaObject::invokeMethod(pane, "RequestProcessJobDetails");
    ASSERT_EQ(runs->size(), 1u);
    EXPECT_FALSE(std::get<1>(runs->back()));
    // The job for a single output has one group, and that group holds the output just as the tree
    // item gives it.
    EXPECT_EQ(std::get<0>(runs->back())
                  .value(QLatin1String("outputs"))
                  .toArray()[0]
                  .toObject()
                  .value(QLatin1String("outputs"))
                  .toArray(),
              QJsonArray{item->GetJson()});
  }

  // Every answer reaches every pane that asks for names.
  emit window->FileNameResolutionSolved(QStringLiteral("CAMOutputs/GerberFiles/demo"));
  EXPECT_EQ(window->GetGerberPane()->findChild<QLineEdit*>("leFilePathResolution")->text(),
            QStringLiteral("CAMOutputs/GerberFiles/demo"));
  EXPECT_EQ(window->GetDxfPane()->findChild<QLineEdit*>("leFilePathResolution")->text(),
            QStringLiteral("CAMOutputs/GerberFiles/demo"));
  // The BOM and the pick-and-place panes add the ending of their format to the resolved name, here
  // ".txt". The Gerber and DXF panes show the name as it came.
  EXPECT_EQ(window->GetBomPane()->findChild<QLineEdit*>("leFilenameResolution")->text(),
            QStringLiteral("CAMOutputs/GerberFiles/demo.txt"));
  EXPECT_EQ(window->GetPickAndPlacePane()->findChild<QLineEdit*>("leFrontFilename")->text(),
            QStringLiteral("CAMOutputs/GerberFiles/demo.txt"));

  // The drill panes: the span's preview, the stackup check, the automatic file list. The
  // job's automatic and non-plated drills come first, then the output of layers 1 to 2.
  const QList<Job*> drillItems = window.Children(CamItemDrillContainer);
  ASSERT_EQ(drillItems.size(), 3);
  window->SelectJobItem(drillItems.at(2));
  ASSERT_FALSE(drills->empty());
  // The request carries the first and the last layer of the span, 1 and 2, and then the output it
  // is for.
  EXPECT_EQ(std::get<0>(drills->back()), 1u);
  EXPECT_EQ(std::get<1>(drills->back()), 2u);
  EXPECT_EQ(std::get<2>(drills->back()), drillItems.at(2));
  // Sent with a span that no output has, so that 3 can only come from this request and not from an
  // earlier one.
  emit window->GetExcellonPane()->RequestDrillBoardPreview(3, 4, nullptr);
  EXPECT_EQ(std::get<0>(drills->back()), 3u);
  checks->clear();
  emit window->GetExcellonPane()->LayerSelectionChanged();
  // A change of layers in the pane may cover the stackup or uncover it, so the warnings have to be
  // checked again, once for each change.
  EXPECT_EQ(checks->size(), 1u);
  autoFiles->clear();
  window->SelectJobItem(window.First(CamItemAutoExcellonDetail));
  // The automatic drills have no name of their own to resolve; the pane asks for the list of files
  // when it is shown.
  EXPECT_FALSE(autoFiles->empty());
  emit window->AutoDrillInfoByLayersSolved({{1, 16, "drill_1_16.xln"}, {1, 2, "drill_1_2.xln"}});
  QAbstractItemModel* files = window->GetAutoExcellonPane()->GetFileTable()->model();
  ASSERT_EQ(files->rowCount(), 2);
  // Row 1 is the second file, and column 2 holds its name behind the two layers of the span.
  EXPECT_EQ(files->index(1, 2).data().toString(), QStringLiteral("drill_1_2.xln"));
  EXPECT_EQ(files->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Resolved Filename"));
  // A small picture is enough, since only the way of the request is checked.
  emit window->GetGerberPane()->RequestExportImage(QPixmap(4, 4));
  EXPECT_EQ(images->size(), 1u);
}

// Finds out which panes a reset replaces and which it keeps. Whoever holds a pointer to one of the
// replaced panes must not use it after the reset.
TEST(CamJobTreePanes, AJobResetMakesTheJobPanesAnew)
{
  cCamWindow window;
  // A QPointer becomes null when its widget is destroyed, so the old panes can be asked for after
  // the reset without touching freed memory.
  QList<QPointer<QWidget>> before;
  for (QWidget* pane : window->GetPanes())
    before << pane;
  window->ResetJobView();
  QStringList kept;
  // Looked at directly after the reset, without running events in between, so a replaced pane has
  // to be gone when the call returns.
  for (const QPointer<QWidget>& pane : before)
    if (pane)
      kept << pane->objectName();
  EXPECT_EQ(kept,
            (QStringList{"AutoExcellonDetailsWidget", "PickAndPlaceDetailWidget", "joboldcamjobdetail"}));
  // The number of panes is complete again, and none is visible before an item is selected.
  EXPECT_EQ(window->GetPanes().size(), 11);
  EXPECT_EQ(window.VisiblePanes(), QStringList());
  // The new panes answer the window as the old ones did.
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  auto runs = Spy(window.window, &CAMExportWidget::RequestProcessJob);
  // The new panes need their connections made again. One that is not connected would still be
  // shown, but its requests would reach nobody.
  emit window->GetGerberPane()->RequestProcessJobDetails();
  EXPECT_EQ(runs->size(), 1u);
}

// The window is told all warnings of a job, yet the drill group shows only the one about the
// stackup, with a hint on how to solve it.
TEST(CamJobTreePanes, TheDrillGroupWarnsOnlyOfTheStackupItMisses)
{
  cCamWindow window;
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  const QString stackup =
      QStringLiteral("<p>Drill configuration does not include board stackup specified in DRC "
                     "Layers.</p><p>Tip: Right click and "
                     "select <b>Generate Excellon outputs based on PCB stackup</b> to fix this issue.</p>");
  struct tCase {
    const char* what;
    std::vector<JSONParser::CAMJobParserWarning> warnings;
    bool warned;
  };
  // The stackup warning is the one with an empty text; every other warning brings its own. It has
  // to be found behind others too, as in the last case, where it is second.
  const std::vector<tCase> cases = {
      {"the stackup check", {{0, QString()}}, true},
      {"none", {}, false},
      {"other warnings of the job",
       {{0,
         QStringLiteral("Copper layer 2 referenced from Gerber output item, not specified in layer stack")},
        {0, QStringLiteral("Outputting all objects to BOM, regardless of current variant setting")}},
       false},
      {"the stackup among others", {{0, QStringLiteral("Holes of kind VIA")}, {0, QString()}}, true},
  };
  for (const tCase& c : cases) {
    // All cases use one window, so the order matters: the second has to take away the warning of
    // the first, and the last has to bring it back after two cases without it.
    SCOPED_TRACE(c.what);
    emit window->RequestShowJobWarnings(c.warnings);
    EXPECT_EQ(window.Group(CamItemDrillContainer)->toolTip(0), c.warned ? stackup : QString());
    // The tooltip of the group and the notice in its pane follow the same result and must not
    // differ.
    EXPECT_EQ(window->GetDrillHeaderPane()->IsStackupWarningShown(), c.warned);
  }
}

} // namespace CamJobTreeTest
