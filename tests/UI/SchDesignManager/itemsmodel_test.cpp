// The items of the chosen gate and module instances: attributes that are not reserved,
// every pin with the net it connects to, and every port of a module instance with its
// net on the instance's sheet.
#include "UI/SchDesignManager/schdesignmanageritemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"
#include "model/o_attribute.h"
#include "model/o_instan.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_segmen.h"

#include "manager_schematic.h"
#include "navigator_schematic.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

namespace ItemsModelTest {

using namespace NavigatorSchematic;

// The sheets, parts and items lists over one drawing, the parts of every sheet listed.
struct tItemLists {
  cSchDesignManagerSheetsModel sheets;
  cSchDesignManagerPartsModel parts;
  cSchDesignManagerItemsModel items;
  QItemSelectionModel sheetSelection;
  QItemSelectionModel partSelection;

  explicit tItemLists(oDrawing* drawing)
      : sheets(drawing), parts(drawing), items(drawing), sheetSelection(&sheets), partSelection(&parts)
  {
    SelectWhere(sheetSelection, TextIs(cSchDesignManagerSheetsModel::AllSheetsText()));
    parts.Populate(&sheetSelection);
  }
  void Choose(const std::vector<oAny*>& placed)
  {
    partSelection.clearSelection();
    for (oAny* object : placed)
      SelectWhere(partSelection, [object](const QModelIndex& index) {
        return AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)) == object;
      });
    items.Populate(&partSelection);
  }
  QStringList SortedRows() const
  {
    QStringList rows = Rows(items);
    rows.sort();
    return rows;
  }
};


TEST(SchDesignManagerItemsModel, ItemsOfTheChosenInstances)
{
  tNavigatorSchematic fixture;
  tItemLists lists(fixture.drawing);
  oSheet* s1 = fixture.Sheet(1);
  struct tCase {
    const char* what;
    std::vector<const char*> placed;
    QStringList rows;
  };
  const std::vector<tCase> cases = {
      {"reserved attribute names get no row; the pins with their nets",
       {"R1"},
       {"Attribute|PARTNO|R1|X-1|--", "Pin|1|R1||N1", "Pin|2|R1||--"}},
      {"four pins, two connected", {"Q1"}, {"Pin|1|Q1||N1", "Pin|2|Q1||N2", "Pin|3|Q1||--", "Pin|4|Q1||--"}},
      {"the ports of a module instance", {"MI1"}, {"Port|A|MI1||N1", "Port|B|MI1||--"}},
  };
  for (const tCase& test : cases) {
    std::vector<oAny*> placed;
    for (const char* name : test.placed)
      placed.push_back(fixture.Placed(s1, name));
    lists.Choose(placed);
    EXPECT_EQ(lists.SortedRows(), test.rows) << test.what;
  }
  EXPECT_EQ(lists.items.GetObjectTypes(), (KelvoBaseModelClass::ObjectTypeSet{otAttribute, otPin, otPort}));

  // Pin and port rows carry the sheet, the pin or port and the instance, and are not
  // entered in the index; attribute rows are.
  lists.Choose({fixture.Placed(s1, "R1"), fixture.Placed(s1, "MI1")});
  for (int row = 0; row < lists.items.rowCount(); ++row) {
    const QModelIndex index = lists.items.index(row, 0);
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    ASSERT_TRUE(object);
    if (object->ToAttribute()) {
      EXPECT_EQ(lists.items.ObjectIndexItem(object)->row(), row);
      continue;
    }
    EXPECT_FALSE(lists.items.ObjectIndexItem(object));
    EXPECT_EQ(AnyObjectFromVariant(index.data(UserRole::SchematicSheetContextRole)), s1);
    oAny* parent = AnyObjectFromVariant(index.data(UserRole::ParentObjectRole));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->GetName(), lists.items.index(row, 2).data().toString());
    // The value column of pins and ports is empty, not "--".
    EXPECT_TRUE(lists.items.index(row, 3).data().toString().isEmpty());
  }
}

TEST(SchDesignManagerItemsModel, TwoGatesOfOnePartEachWithItsOwnParent)
{
  ManagerSchematic::tSchematic fixture;
  tItemLists lists(fixture.drawing.get());
  std::vector<oAny*> gates;
  for (oAny* entry : ManagerSchematic::Entries(fixture.Sheet(1)->GetInstances()))
    if (entry->ToInstance()->GetPart() == fixture.Part("U1"))
      gates.push_back(entry);
  ASSERT_EQ(gates.size(), 2u);
  lists.Choose(gates);
  EXPECT_EQ(lists.SortedRows(), (QStringList{"Pin|1|U1A||--", "Pin|1|U1B||--", "Pin|2|U1A||--", "Pin|2|U1B||--"}));
}

TEST(SchDesignManagerItemsModel, EditSteps)
{
  tNavigatorSchematic fixture;
  tItemLists lists(fixture.drawing);
  oSheet* s1 = fixture.Sheet(1);
  oAny* r1 = fixture.Placed(s1, "R1");
  lists.Choose({r1});
  ASSERT_EQ(lists.items.rowCount(), 3);
  const auto apply = [&lists](const KelvoBaseModelClass::ObjectSet& inserted,
                              const KelvoBaseModelClass::ObjectSet& removed,
                              const KelvoBaseModelClass::ObjectSet& changed) {
    KelvoBaseModelClass::ParentSet owners;
    lists.items.CollectAffectedOwners(inserted, removed, changed, owners);
    lists.items.ProcessChanges(inserted, removed, changed, owners);
  };

  // A later VALUE display gets no row, a later attribute of another name does.
  auto* value = new oAttribute(r1);
  value->SetName(QStringLiteral("VALUE"));
  r1->Insert(value);
  auto* other = new oAttribute(r1);
  other->SetName(QStringLiteral("COST"));
  r1->Insert(other);
  apply({value, other}, {}, {});
  EXPECT_EQ(lists.SortedRows().filter(QStringLiteral("Attribute|")),
            (QStringList{"Attribute|COST|R1||--", "Attribute|PARTNO|R1|X-1|--"}));

  // A pin of another part connected later into the segment of a listed pin reference
  // gets a row with that part as parent.
  oNet* n1 = fixture.Net(1, "N1");
  oAny* segment = FindBelow(n1, [](oAny* o) { return o->ToSegment() != nullptr; }).front();
  auto* q1 = fixture.Placed(s1, "Q1")->ToInstance();
  auto* reference = new oPinRef(segment);
  reference->Set(q1, q1->GetPins().at(3));
  segment->Insert(reference);
  apply({reference}, {}, {});
  EXPECT_TRUE(lists.SortedRows().contains(QStringLiteral("Pin|4|Q1||N1"))) << lists.SortedRows().join(';').toStdString();

  // A removed attribute loses its row; pin rows stay until the next fill.
  oAny* pinReference = FindBelow(segment, [r1](oAny* o) {
                         return o->ToPinRef() && o->ToPinRef()->GetInstance() == r1;
                       }).front();
  apply({}, {other, pinReference}, {});
  EXPECT_EQ(lists.SortedRows(), (QStringList{"Attribute|PARTNO|R1|X-1|--", "Pin|1|R1||N1", "Pin|2|R1||--",
                                             "Pin|4|Q1||N1"}));
}

}  // namespace ItemsModelTest
