// Rows chosen in a design manager list, shown in the drawing: the sheet switch, the
// zoom and the new current group with its selection, on real editor windows.
#include "../Common/filter_fixture.h"

#include "UI/SchDesignManager/showrowsindesign.h"
#include "UI/kelvobasemodel.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_basegroup.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"

#include "manager_state.h"

#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>

using namespace FilterFixture;

namespace ShowRowsTest {

// A list of the rows, each an object with its parent object, all selected.
struct tRows {
  // A null object gives a row titled "label" without an object role, and a null parent leaves the
  // parent role unset. Passing null thus builds the rows that stand for nothing in the drawing.
  tRows(const std::vector<std::pair<oAny*, oAny*>>& rows) : selection(&model)
  {
    for (const auto& row : rows) {
      auto* item = new QStandardItem(row.first ? row.first->GetName() : QStringLiteral("label"));
      if (row.first)
        item->setData(KelvoBaseModelClass::ObjectValue(row.first), UserRole::AnyObjectRole);
      if (row.second)
        item->setData(KelvoBaseModelClass::ObjectValue(row.second), UserRole::ParentObjectRole);
      model.appendRow(item);
    }
    // The rows are selected one by one from top to bottom, and Select without Clear keeps the
    // earlier ones. The tests depend on the order of the rows, as the last one decides the sheet.
    for (int row = 0; row < model.rowCount(); ++row)
      selection.select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Has to stand before the selection, which is built on its address and has to be destroyed
  // first.
  QStandardItemModel model;
  QItemSelectionModel selection;
};

// Looks on one sheet only, because the same net name occurs on several: VCC and D0 are each used
// on sheets 1 and 2. Gives null when the sheet has no such net.
oNet* NetOn(oSheet* sheet, const char* name)
{
  for (oAny* net : ManagerSchematic::Entries(sheet->GetNets()))
    if (net->GetName() == QLatin1String(name))
      return net->ToNet();
  return nullptr;
}

// The wires come in the order in which the search finds them, so compare them through Sorted.
std::vector<oAny*> WiresOf(oAny* net)
{
  return FindAll(net, [](oAny* o) { return o->ToWire() != nullptr; });
}

// Asks the drawing about each object below its root instead of reading a group, so an object
// selected by mistake also shows up. Sorting by address makes the result comparable with Sorted
// whatever the order of the search.
std::vector<oAny*> Selected(oDrawing* drawing)
{
  std::vector<oAny*> all = FindAll(drawing->GetRootObject(), [drawing](oAny* o) { return drawing->IsObjectSelected(o); });
  std::sort(all.begin(), all.end());
  return all;
}

// Takes a copy, so the list of the caller keeps its order.
std::vector<oAny*> Sorted(std::vector<oAny*> objects)
{
  std::sort(objects.begin(), objects.end());
  return objects;
}

// Gives the first schematic group with this name, or null when there is none.
oBaseGroup* GroupNamed(oDrawing* drawing, const char* name)
{
  for (oAny* group : FindAll(drawing->GetRootObject(), [](oAny* o) { return o->ToSchematicGroup() != nullptr; }))
    if (group->GetName() == QLatin1String(name))
      return group->ToSchematicGroup();
  return nullptr;
}

// The centres may differ by a twentieth of the view's width, on both axes. A view from 0 to 2000
// allows 100; one 15 wide gives 0 by integer division, which is raised to 1. The sums are done in
// 64 bits so that far apart coordinates cannot overflow.
bool Centred(const cBox& view, const cBox& box)
{
  const int64_t tolerance = std::max<int64_t>(1, (int64_t(view.right) - view.left) / 20);
  return std::abs(int64_t(view.GetCenterX()) - box.GetCenterX()) <= tolerance &&
         std::abs(int64_t(view.GetCenterY()) - box.GetCenterY()) <= tolerance;
}

// The box around all the objects; an empty list gives a box as its constructor leaves it.
cBox BoxOf(const std::vector<oAny*>& objects)
{
  cBox box;
  for (oAny* object : objects)
    box.Unite(object->GetBoundingBox());
  return box;
}

class tSchematicWindow : public tWindow {
public:
  tSchematicWindow() : tWindow(QStringLiteral("groups.sch"), GroupsSchematicText()) {}
  oSheet* Sheet(int number) { return drawing()->GetSchematic()->GetSheet(number); }
};

}  // namespace ShowRowsTest

using namespace ShowRowsTest;

TEST(ShowRowsInDesign, ANetOnAnotherSheetSwitchesThereAndSelectsItsWiresAsTheNewGroup)
{
  tSchematicWindow w;
  ASSERT_TRUE(w.drawing());
  // The editor starts on sheet 1, so finding it on sheet 2 later shows that the call switched it.
  ASSERT_EQ(w.drawing()->GetCurrentSheet(), w.Sheet(1));
  oNet* net = NetOn(w.Sheet(2), "VCC");
  ASSERT_TRUE(net);
  // Kept only to compare addresses: the call has to put another group in its place.
  oAny* oldGroup = w.drawing()->GetGroup();
  tRows rows({{net, nullptr}});
  ShowRowsInDesign(w.drawing(), &rows.selection, true, true);
  EXPECT_EQ(w.drawing()->GetCurrentSheet(), w.Sheet(2));
  // The row names the net, but its wires are what gets selected. The full comparison also fails if
  // anything else is selected.
  EXPECT_EQ(Selected(w.drawing()), Sorted(WiresOf(net)));
  ASSERT_TRUE(w.drawing()->GetGroup());
  EXPECT_NE(w.drawing()->GetGroup(), oldGroup);
  // The canvas has to use the same new group as its pseudo object, not the one from before the
  // call.
  EXPECT_EQ(w.canvas()->GetPseudoObject(), w.drawing()->GetGroup());
  EXPECT_TRUE(Centred(w.canvas()->GetVisibleArea(), BoxOf(WiresOf(net))));
}

TEST(ShowRowsInDesign, RowsOnSeveralSheetsShowOnlyTheLastOnesSheet)
{
  tSchematicWindow w;
  ASSERT_TRUE(w.drawing());
  oNet* first = NetOn(w.Sheet(1), "VCC");
  oNet* second = NetOn(w.Sheet(2), "D0");
  oNet* third = NetOn(w.Sheet(1), "D0");
  // The rows lie on sheets 1, 2 and 1. The last one decides for sheet 1, so the wires of the first
  // and third nets are selected and those of the second are left out.
  tRows rows({{first, nullptr}, {second, nullptr}, {third, nullptr}});
  ShowRowsInDesign(w.drawing(), &rows.selection, true, true);
  EXPECT_EQ(w.drawing()->GetCurrentSheet(), w.Sheet(1));
  std::vector<oAny*> expected = WiresOf(first);
  for (oAny* wire : WiresOf(third))
    expected.push_back(wire);
  EXPECT_EQ(Selected(w.drawing()), Sorted(expected));

  // The last row on sheet 2 takes the editor there, with only that sheet's objects.
  tRows reversed({{third, nullptr}, {first, nullptr}, {second, nullptr}});
  ShowRowsInDesign(w.drawing(), &reversed.selection, true, true);
  EXPECT_EQ(w.drawing()->GetCurrentSheet(), w.Sheet(2));
  EXPECT_EQ(Selected(w.drawing()), Sorted(WiresOf(second)));
}

TEST(ShowRowsInDesign, PinsAreZoomedToWithoutASheetSwitchAndLeaveAnEmptyGroup)
{
  tWindow w(QStringLiteral("parts.sch"), PartsSchematicText());
  ASSERT_TRUE(w.drawing());
  oSchematic* schematic = w.drawing()->GetSchematic();
  // The editor is moved to sheet 2 while the pins lie on sheet 1; otherwise a missing sheet switch
  // could not be told from one that was not needed.
  w.window->EditSheet(schematic->GetSheet(2)->GetSheetID());
  ASSERT_EQ(w.drawing()->GetCurrentSheet(), schematic->GetSheet(2));
  // R1's gate lies on sheet 1.
  oInstance* instance = nullptr;
  for (oAny* entry : ManagerSchematic::Entries(schematic->GetSheet(1)->GetInstances()))
    if (entry->ToInstance() && entry->ToInstance()->GetName().startsWith(QLatin1String("R1")))
      instance = entry->ToInstance();
  ASSERT_TRUE(instance);
  const std::vector<oPin*> pins = instance->GetPins();
  ASSERT_EQ(pins.size(), 2u);
  // Something has to be selected beforehand, or the empty selection after the call would show
  // nothing.
  w.drawing()->SelectObjects({ManagerSchematic::Entries(schematic->GetSheet(2)->GetInstances()).front()});
  ASSERT_FALSE(Selected(w.drawing()).empty());
  const cBox before = w.canvas()->GetVisibleArea();

  // Each pin comes with its instance as the parent object, which ties the pin to a placed gate.
  tRows rows({{pins[0], instance}, {pins[1], instance}});
  ShowRowsInDesign(w.drawing(), &rows.selection, true, true);
  EXPECT_EQ(w.drawing()->GetCurrentSheet(), schematic->GetSheet(2));
  EXPECT_TRUE(Selected(w.drawing()).empty());
  ASSERT_TRUE(w.drawing()->GetGroup());
  // Checks only that the view moved, not where to.
  EXPECT_NE(w.canvas()->GetVisibleArea(), before);
}

TEST(ShowRowsInDesign, RowsOnNoSheetAreDroppedAndWithBothOptionsOffNothingChanges)
{
  tWindow w(QStringLiteral("parts.sch"), PartsSchematicText());
  ASSERT_TRUE(w.drawing());
  oSchematic* schematic = w.drawing()->GetSchematic();
  // A part of the schematic's parts list belongs to no sheet, unlike its placed instances. The
  // check below makes sure of that, as the row is dropped for this reason.
  oAny* part = ManagerSchematic::Entries(schematic->GetParts()).front();
  ASSERT_FALSE(part->GetSheet());
  const cBox before = w.canvas()->GetVisibleArea();
  tRows noSheet({{part, nullptr}});
  ShowRowsInDesign(w.drawing(), &noSheet.selection, true, true);
  EXPECT_TRUE(Selected(w.drawing()).empty());
  EXPECT_EQ(w.canvas()->GetVisibleArea(), before);

  // Options off: a row on another sheet changes nothing at all.
  oAny* placed = ManagerSchematic::Entries(schematic->GetSheet(2)->GetInstances()).front();
  ASSERT_TRUE(placed);
  oAny* selected = ManagerSchematic::Entries(schematic->GetSheet(1)->GetInstances()).front();
  w.drawing()->SelectObjects({selected});
  // Read after SelectObjects, so that it is the group in force right before the call under test.
  oAny* group = w.drawing()->GetGroup();
  tRows other({{placed, nullptr}});
  ShowRowsInDesign(w.drawing(), &other.selection, false, false);
  EXPECT_EQ(w.drawing()->GetCurrentSheet(), schematic->GetSheet(1));
  // The view saved at the start still serves here, since the call for the part without a sheet did
  // not move it.
  EXPECT_EQ(w.canvas()->GetVisibleArea(), before);
  EXPECT_EQ(Selected(w.drawing()), std::vector<oAny*>({selected}));
  EXPECT_EQ(w.drawing()->GetGroup(), group);
}

TEST(ShowRowsInDesign, NothingChosenClearsTheSelectionByTheSchematicOption)
{
  tKeptOptions keep;
  tSchematicWindow w;
  ASSERT_TRUE(w.drawing());
  const std::vector<oAny*> wires = WiresOf(NetOn(w.Sheet(1), "VCC"));
  // One selected row without an object: the list has a selection, but there is nothing in the
  // drawing to show.
  tRows label({{nullptr, nullptr}});
  for (const bool option : {false, true}) {
    SelectInDesignEnabled = option;
    // Selects the wires anew in each pass, so that both passes start with a selection that can be
    // cleared.
    w.drawing()->SelectObjects(wires);
    // Asked not to select: the option decides all the same.
    ShowRowsInDesign(w.drawing(), &label.selection, false, false);
    // With the option off the wires stay selected, with it on the selection is empty. Being empty
    // therefore has to equal the option itself.
    EXPECT_EQ(Selected(w.drawing()).empty(), option) << option;
  }
}

TEST(ShowRowsInDesign, ASelectableGroupWithoutSheetGroupIsSelectedWholeButNotZoomedTo)
{
  tSchematicWindow w;
  ASSERT_TRUE(w.drawing());
  oBaseGroup* power = GroupNamed(w.drawing(), "POWER");
  ASSERT_TRUE(power);
  ASSERT_TRUE(power->IsSelectable());
  // A selectable group whose sheet group is gone.
  ASSERT_TRUE(power->ToSchematicGroup()->RemoveSheetGroup());
  ASSERT_FALSE(power->ToSchematicGroup()->GetSheetGroup());
  // Taken after the sheet group is removed, so that only the call below could account for a
  // changed view.
  const cBox before = w.canvas()->GetVisibleArea();
  tRows rows({{power, nullptr}});
  ShowRowsInDesign(w.drawing(), &rows.selection, true, true);
  // The group itself is asked for here, as a selectable group is selected as one object.
  EXPECT_TRUE(w.drawing()->IsObjectSelected(power));
  EXPECT_EQ(w.canvas()->GetVisibleArea(), before);

  // One that is not selectable stands for its members, which are shown and selected.
  oBaseGroup* notes = GroupNamed(w.drawing(), "NOTES");
  ASSERT_TRUE(notes);
  ASSERT_FALSE(notes->IsSelectable());
  tRows members({{notes, nullptr}});
  ShowRowsInDesign(w.drawing(), &members.selection, true, true);
  // Members on other sheets are skipped, because only objects of the sheet shown at the end can be
  // expected in the selection.
  for (oAny* member : notes->GetMembers())
    if (member->GetSheet() == w.drawing()->GetCurrentSheet())
      EXPECT_TRUE(w.drawing()->IsObjectSelected(member));
}

TEST(ShowRowsInDesign, OnABoardEveryRowIsZoomedToAndSelected)
{
  tWindow w(QStringLiteral("rows.brd"), ManagerBoardText());
  ASSERT_TRUE(w.drawing());
  oAny* board = w.drawing()->GetRootObject();
  // A board has no sheets to choose between, so no row is dropped. The search takes vias and
  // texts, and the check below pins their number at two.
  std::vector<oAny*> objects = FindAll(board, [](oAny* o) { return o->ToVia() || o->ToText(); });
  ASSERT_EQ(objects.size(), 2u);
  tRows rows({{objects[0], nullptr}, {objects[1], nullptr}});
  ShowRowsInDesign(w.drawing(), &rows.selection, true, true);
  EXPECT_EQ(Selected(w.drawing()), Sorted(objects));
  // The view is centred on the box around both objects, not on the last row alone.
  EXPECT_TRUE(Centred(w.canvas()->GetVisibleArea(), BoxOf(objects)));
}
