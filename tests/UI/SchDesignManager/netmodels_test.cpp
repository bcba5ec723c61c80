// The net lists of the navigator: net classes and busses of the chosen sheets, the
// nets of the chosen classes and busses with their sheets and frame cells, and the
// wires, labels, junctions and pins of the chosen nets; and how each follows edit steps.
#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "checks/designrules.h"
#include "model/o_bus.h"
#include "model/o_net.h"
#include "model/o_segmen.h"
#include "model/o_wire.h"

#include "navigator_schematic.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItem>

#include <algorithm>

namespace NetModelsTest {

using namespace NavigatorSchematic;

using ObjectSet = KelvoBaseModelClass::ObjectSet;
using ParentSet = KelvoBaseModelClass::ParentSet;

bool HoldsObject(const QModelIndex& index, const oAny* object)
{
  return AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)) == object;
}

// The three models of the Nets view chained as the page chains them.
struct tNetLists {
  tNavigatorSchematic fixture;
  cSchDesignManagerSheetsModel sheets;
  cSchDesignManagerNetClassAndBusModel classes;
  cSchDesignManagerNetsModel nets;
  cSchDesignManagerNetItemsModel items;
  QItemSelectionModel sheetSelection;
  QItemSelectionModel classSelection;
  QItemSelectionModel netSelection;

  tNetLists()
      : sheets(fixture.drawing),
        classes(fixture.drawing),
        nets(fixture.drawing),
        items(fixture.drawing),
        sheetSelection(&sheets),
        classSelection(&classes),
        netSelection(&nets)
  {
  }

  // Chooses sheet rows (0 for "All Sheets", else sheet numbers; a module row by its
  // module) and fills the classes from them.
  void ChooseSheets(const std::vector<int>& numbers, bool moduleRow = false)
  {
    sheetSelection.clearSelection();
    for (int number : numbers) {
      if (number == 0)
        SelectWhere(sheetSelection, TextIs(cSchDesignManagerSheetsModel::AllSheetsText()));
      else
        SelectWhere(sheetSelection, [this, number](const QModelIndex& index) {
          return HoldsObject(index, fixture.Sheet(number)) && !index.parent().parent().isValid();
        });
    }
    if (moduleRow)
      SelectWhere(sheetSelection, [this](const QModelIndex& index) { return HoldsObject(index, fixture.Module()); });
    classes.Populate(&sheetSelection);
  }
  // Chooses class rows by (name, sheet) and bus rows by bus, then fills the nets.
  void ChooseClasses(const std::vector<std::pair<QString, oSheet*>>& chosen, const std::vector<oAny*>& busses = {})
  {
    classSelection.clearSelection();
    for (const auto& entry : chosen)
      SelectWhere(classSelection, [&entry](const QModelIndex& index) {
        return index.sibling(index.row(), 1).data().toString() == entry.first &&
               cSchDesignManagerNetClassAndBusModel::SheetContextOf(index) == entry.second;
      });
    for (oAny* bus : busses)
      SelectWhere(classSelection, [bus](const QModelIndex& index) { return HoldsObject(index, bus); });
    nets.Populate(&classSelection);
  }
  void ChooseNets(const std::vector<oAny*>& chosen)
  {
    netSelection.clearSelection();
    for (oAny* net : chosen)
      SelectWhere(netSelection, [net](const QModelIndex& index) { return HoldsObject(index, net); });
    items.Populate(&netSelection);
  }
  // "class name@sheet number" for class rows, "Bus name" for bus rows, sorted.
  QStringList ClassRows() const
  {
    QStringList rows;
    for (int row = 0; row < classes.rowCount(); ++row) {
      const QModelIndex index = classes.index(row, 0);
      const oSheet* sheet = cSchDesignManagerNetClassAndBusModel::SheetContextOf(index);
      rows << index.data().toString() + QLatin1Char(' ') + classes.index(row, 1).data().toString() +
                  (sheet ? QStringLiteral("@%1").arg(sheet->GetSheetID().number) +
                               (sheet->Parent()->ToModule() ? QStringLiteral("M") : QString())
                         : QString());
    }
    rows.sort();
    return rows;
  }
  void Apply(cSchDesignManagerBaseModel& model, const ObjectSet& inserted, const ObjectSet& removed,
             const ObjectSet& changed)
  {
    ParentSet owners;
    model.CollectAffectedOwners(inserted, removed, changed, owners);
    model.ProcessChanges(inserted, removed, changed, owners);
  }
};


TEST(SchDesignManagerNetClassAndBusModel, RowsOfTheChosenSheets)
{
  struct tCase {
    const char* what;
    std::vector<int> sheets;
    bool moduleRow;
    QStringList rows;
  };
  const QString bus = QStringLiteral("Bus D[0..3]");
  const std::vector<tCase> cases = {
      {"all sheets: a class on three sheets gives three rows; the unnamed class none",
       {0},
       false,
       {bus, "Net Class default@1M", "Net Class power@1", "Net Class power@3", "Net Class power@4",
        "Net Class signal@1", "Net Class signal@2", "Net Class signal@5"}},
      {"all sheets and one sheet: that sheet once", {0, 3}, false,
       {bus, "Net Class default@1M", "Net Class power@1", "Net Class power@3", "Net Class power@4",
        "Net Class signal@1", "Net Class signal@2", "Net Class signal@5"}},
      {"two nets of one class on a sheet: one row", {1}, false, {bus, "Net Class power@1", "Net Class signal@1"}},
      {"a module row adds nothing", {}, true, {}},
      {"two sheets", {3, 5}, false, {"Net Class power@3", "Net Class signal@5"}},
  };
  tNetLists lists;
  for (const tCase& test : cases) {
    lists.ChooseSheets(test.sheets, test.moduleRow);
    EXPECT_EQ(lists.ClassRows(), test.rows) << test.what;
  }
  EXPECT_TRUE(lists.fixture.answers.Messages().empty());

  // Each class row carries its class, its number and its sheet; a bus row its bus.
  lists.ChooseSheets({1});
  for (int row = 0; row < lists.classes.rowCount(); ++row) {
    const QModelIndex index = lists.classes.index(row, 0);
    if (const oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole))) {
      EXPECT_EQ(object, lists.fixture.Bus(1));
      EXPECT_EQ(lists.classes.ObjectIndexItem(lists.fixture.Bus(1))->row(), row);
      continue;
    }
    const cNetClass* netClass = cSchDesignManagerNetClassAndBusModel::NetClassOf(index);
    ASSERT_TRUE(netClass);
    EXPECT_EQ(netClass->GetName(), lists.classes.index(row, 1).data().toString());
    EXPECT_EQ(index.data(UserRole::NetClassIndexRole).toInt(), netClass->GetNumber());
    EXPECT_EQ(cSchDesignManagerNetClassAndBusModel::SheetContextOf(index), lists.fixture.Sheet(1));
    EXPECT_EQ(lists.classes.FindNetClassRow(uint8_t(netClass->GetNumber()), lists.fixture.Sheet(1)), row);
  }
  EXPECT_EQ(lists.classes.FindNetClassRow(1, lists.fixture.Sheet(3)), -1);
  EXPECT_EQ(lists.classes.GetObjectTypes(), KelvoBaseModelClass::ObjectTypeSet{otBus});
  EXPECT_EQ(lists.classes.RemoveNetClassRowsOfSheet(lists.fixture.Sheet(1)), 2);
  EXPECT_EQ(lists.ClassRows(), QStringList{QStringLiteral("Bus D[0..3]")});
}

TEST(SchDesignManagerNetClassAndBusModel, AClassNumberWithoutClassIsReportedAndSkipped)
{
  tNetLists lists;
  // The rules hold sixteen classes: 20 has none.
  lists.fixture.Net(3, "P")->netClass = 20;
  lists.ChooseSheets({3, 1});
  EXPECT_EQ(lists.ClassRows(),
            (QStringList{"Bus D[0..3]", "Net Class power@1", "Net Class signal@1"}));
  ASSERT_EQ(lists.fixture.answers.Messages().size(), 1u);
  EXPECT_TRUE(lists.fixture.answers.Messages()[0].text.contains(QStringLiteral("schdesignmanagernetclassandbusmodel")))
      << lists.fixture.answers.Messages()[0].text.toStdString();
}

TEST(SchDesignManagerNetClassAndBusModel, EditStepsAndNetClassChanges)
{
  tNetLists lists;
  lists.ChooseSheets({3});
  ASSERT_EQ(lists.ClassRows(), QStringList{"Net Class power@3"});

  // A bus inserted on a sheet that is not chosen gets a row.
  oSheet* sheet4 = lists.fixture.Sheet(4);
  auto* bus = new oBus(sheet4);
  bus->SetName(QStringLiteral("E[0..1]"));
  sheet4->Insert(bus);
  lists.Apply(lists.classes, {bus}, {}, {});
  // A bus is no net: the sheet's classes stay unlisted.
  EXPECT_EQ(lists.ClassRows(), (QStringList{"Bus E[0..1]", "Net Class power@3"}));

  // The class of a net changes: the class rows of its sheet follow.
  oNet* net = lists.fixture.Net(3, "P");
  net->netClass = 3;
  lists.Apply(lists.classes, {}, {}, {net});
  EXPECT_EQ(lists.ClassRows(), (QStringList{"Bus E[0..1]", "Net Class signal@3"}));

  // A wire of a net on a sheet that is not chosen changes: that sheet's classes and
  // busses join the list.
  oWire* wire = FindBelow(lists.fixture.Net(1, "N1"), [](oAny* o) { return o->ToWire() != nullptr; }).front()->ToWire();
  lists.Apply(lists.classes, {}, {}, {wire});
  EXPECT_EQ(lists.ClassRows(), (QStringList{"Bus D[0..3]", "Bus E[0..1]", "Net Class power@1", "Net Class signal@1",
                                            "Net Class signal@3"}));

  // A removed bus loses its row.
  lists.Apply(lists.classes, {}, {bus}, {});
  EXPECT_FALSE(lists.ClassRows().contains(QStringLiteral("Bus E[0..1]")));

  // Net class changes reach the current sheet only, and only when classes came or went.
  oSheet* current = lists.fixture.Sheet(2);
  lists.fixture.drawing->SetCurrentObject(current);
  ASSERT_EQ(lists.fixture.drawing->GetCurrentSheet(), current);
  lists.ChooseSheets({3});
  lists.classes.ProcessNetClassChanges({}, {}, {1, 3});
  EXPECT_EQ(lists.ClassRows(), QStringList{"Net Class signal@3"});
  lists.fixture.drawing->GetDesignRules()->GetNetClass(1)->SetName(QStringLiteral("renamed"));
  lists.classes.ProcessNetClassChanges({}, {}, {1});
  EXPECT_EQ(lists.ClassRows(), QStringList{"Net Class signal@3"});
  // Sheet 2 uses "signal" only; the renamed class 1 is not used there.
  lists.classes.ProcessNetClassChanges({2}, {}, {});
  EXPECT_EQ(lists.ClassRows(), (QStringList{"Net Class signal@2", "Net Class signal@3"}));
  lists.fixture.Net(2, "F")->netClass = 1;
  lists.classes.ProcessNetClassChanges({}, {5}, {});
  EXPECT_EQ(lists.ClassRows(), (QStringList{"Net Class renamed@2", "Net Class signal@2", "Net Class signal@3"}));
}

TEST(SchDesignManagerNetsModel, NetsOfClassesAndBussesWithSheetsAndFrameCells)
{
  tNetLists lists;
  oSheet* s1 = lists.fixture.Sheet(1);
  lists.ChooseSheets({0});
  struct tCase {
    const char* what;
    std::vector<std::pair<QString, oSheet*>> classes;
    bool bus;
    QStringList rows;
  };
  const std::vector<tCase> cases = {
      {"a bus lists the nets it names in member order", {}, true,
       {"Net|D0|1|()|()", "Net|D1|1|()|()", "Net|D3|1|()|()"}},
      {"a class row lists its sheet's nets of that class", {{"power", s1}}, false,
       {"Net|N1|1|()|()", "Net|N2|1|()|()"}},
      {"a net reached through a bus and a class once", {{"signal", s1}}, true,
       {"Net|D0|1|()|()", "Net|D1|1|()|()", "Net|D3|1|()|()"}},
      {"sheets 2 and 5: the frame cells of sheet 2 and an empty entry for sheet 5",
       {{"signal", lists.fixture.Sheet(5)}}, false, {"Net|S25|2,5|(A,)|(1,)"}},
      {"corners in different cells give ranges", {{"signal", lists.fixture.Sheet(2)}}, false,
       {"Net|S25|2,5|(A,)|(1,)", "Net|F|2|(A..C)|(1..3)"}},
      {"two sheets without frame: two empty entries", {{"power", lists.fixture.Sheet(4)}}, false,
       {"Net|P|3,4|(,)|(,)"}},
  };
  for (const tCase& test : cases) {
    lists.ChooseClasses(test.classes, test.bus ? std::vector<oAny*>{lists.fixture.Bus(1)} : std::vector<oAny*>{});
    EXPECT_EQ(Rows(lists.nets), test.rows) << test.what;
    for (int row = 0; row < lists.nets.rowCount(); ++row) {
      oAny* net = AnyObjectFromVariant(lists.nets.index(row, 0).data(UserRole::AnyObjectRole));
      ASSERT_TRUE(net && net->ToNet());
      EXPECT_EQ(lists.nets.ObjectIndexItem(net)->row(), row);
    }
  }
  // A net that no sheet holds.
  oNet loose;
  loose.SetNameAndClass(QStringLiteral("LOOSE"), 1);
  lists.nets.AddNet(&loose);
  EXPECT_EQ(Rows(lists.nets).last(), QStringLiteral("Net|LOOSE||--|--"));
  lists.nets.Clear();

  // A bus whose name does not parse lists nothing.
  lists.fixture.Bus(1)->SetName(QStringLiteral("D[0.."));
  lists.ChooseClasses({}, {lists.fixture.Bus(1)});
  EXPECT_EQ(lists.nets.rowCount(), 0);
  EXPECT_EQ(lists.nets.GetObjectTypes(), KelvoBaseModelClass::ObjectTypeSet{otNet});
}

TEST(SchDesignManagerNetsModel, EditSteps)
{
  tNetLists lists;
  oSheet* s1 = lists.fixture.Sheet(1);
  lists.ChooseSheets({1});
  lists.ChooseClasses({{"power", s1}}, {lists.fixture.Bus(1)});
  ASSERT_EQ(Rows(lists.nets).size(), 5);
  EXPECT_TRUE(lists.nets.selectedClasses[1]);
  EXPECT_FALSE(lists.nets.selectedClasses[3]);

  // The chosen classes are global: a net of class 1 inserted on sheet 4 gets a row.
  oSheet* s4 = lists.fixture.Sheet(4);
  auto* added = new oNet(s4);
  added->SetNameAndClass(QStringLiteral("NEW"), 1);
  s4->Insert(added);
  // A net of a class not chosen does not.
  auto* other = new oNet(s4);
  other->SetNameAndClass(QStringLiteral("OTHER"), 3);
  s4->Insert(other);
  lists.Apply(lists.nets, {added, other}, {}, {});
  EXPECT_EQ(Rows(lists.nets).last(), QStringLiteral("Net|NEW|4|()|()"));
  EXPECT_EQ(lists.nets.rowCount(), 6);

  // A net listed through the bus, of a class not chosen, loses its row when it changes;
  // a net of a chosen class is refilled.
  oNet* d1 = lists.fixture.Net(1, "D1");
  oNet* n2 = lists.fixture.Net(1, "N2");
  n2->SetName(QStringLiteral("N2X"));
  lists.Apply(lists.nets, {}, {}, {d1, n2});
  EXPECT_FALSE(lists.nets.ObjectIndexItem(d1));
  EXPECT_TRUE(Rows(lists.nets).contains(QStringLiteral("Net|N2X|1|()|()")));
  EXPECT_EQ(lists.nets.rowCount(), 5);

  // A removed net loses its row.
  lists.Apply(lists.nets, {}, {added}, {});
  EXPECT_FALSE(lists.nets.ObjectIndexItem(added));
  EXPECT_EQ(lists.nets.rowCount(), 4);

  // A new fill forgets the chosen classes.
  lists.ChooseClasses({}, {});
  EXPECT_FALSE(lists.nets.selectedClasses[1]);
}

TEST(SchDesignManagerNetItemsModel, PiecesOfTheChosenNets)
{
  tNetLists lists;
  oNet* n1 = lists.fixture.Net(1, "N1");
  oNet* n2 = lists.fixture.Net(1, "N2");
  lists.ChooseSheets({1});
  lists.ChooseClasses({{"power", lists.fixture.Sheet(1)}});
  lists.ChooseNets({n1});
  // The port reference and the probe of the segment are left out.
  QStringList rows = Rows(lists.items);
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"Junction|--|N1|--|--|--", "Label|--|N1|--|--|--", "Pin|1|N1|--|--|Q1",
                               "Pin|1|N1|--|--|R1", "Wire|--|N1|--|--|--", "Wire|--|N1|--|--|--"}));
  for (int row = 0; row < lists.items.rowCount(); ++row) {
    const QModelIndex index = lists.items.index(row, 0);
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    ASSERT_TRUE(object);
    if (object->ToPin()) {
      oAny* instance = AnyObjectFromVariant(index.data(UserRole::ParentObjectRole));
      ASSERT_TRUE(instance && instance->ToInstance());
      EXPECT_EQ(instance->GetName(), lists.items.index(row, 5).data().toString());
      EXPECT_FALSE(lists.items.ObjectIndexItem(object));
    } else {
      EXPECT_EQ(lists.items.ObjectIndexItem(object)->row(), row);
    }
  }
  // Junction rows pass the type filter like the others.
  EXPECT_EQ(lists.items.GetObjectTypes(),
            (KelvoBaseModelClass::ObjectTypeSet{otWire, otPin, otLabel, otJunction}));

  // Two nets: each row with its own net.
  lists.ChooseNets({n1, n2});
  rows = Rows(lists.items);
  EXPECT_EQ(rows.size(), 8);
  EXPECT_EQ(rows.filter(QStringLiteral("|N2|")).size(), 2);
  EXPECT_TRUE(rows.contains(QStringLiteral("Pin|2|N2|--|--|Q1")));
}

TEST(SchDesignManagerNetItemsModel, EditSteps)
{
  tNetLists lists;
  oNet* n1 = lists.fixture.Net(1, "N1");
  lists.ChooseSheets({1});
  lists.ChooseClasses({{"power", lists.fixture.Sheet(1)}});
  lists.ChooseNets({n1});
  ASSERT_EQ(lists.items.rowCount(), 6);
  oAny* segment = FindBelow(n1, [](oAny* o) { return o->ToSegment() != nullptr; }).front();

  // A wire added to a listed segment gets a row at the end.
  auto* wire = new oWire(segment);
  wire->Set(0, 0, 10000, 0, 1524, WireKinds::NetsLayer, 0);
  segment->Insert(wire);
  lists.Apply(lists.items, {wire}, {}, {});
  EXPECT_EQ(lists.items.rowCount(), 7);
  EXPECT_EQ(AnyObjectFromVariant(lists.items.index(6, 0).data(UserRole::AnyObjectRole)), wire);
  EXPECT_EQ(lists.items.index(6, 2).data().toString(), QStringLiteral("N1"));

  // A wire of a new segment of the net waits for the next choice.
  auto* newSegment = new oSegment(n1);
  n1->Insert(newSegment);
  auto* apart = new oWire(newSegment);
  newSegment->Insert(apart);
  lists.Apply(lists.items, {newSegment, apart}, {}, {});
  EXPECT_EQ(lists.items.rowCount(), 7);

  // A removed wire loses its row; a removed pin connection keeps its row.
  oAny* reference = FindBelow(segment, [](oAny* o) { return o->ToPinRef() != nullptr; }).front();
  lists.Apply(lists.items, {}, {wire, reference}, {});
  EXPECT_EQ(lists.items.rowCount(), 6);
  EXPECT_EQ(Rows(lists.items).filter(QStringLiteral("Pin|")).size(), 2);
}

}  // namespace NetModelsTest
