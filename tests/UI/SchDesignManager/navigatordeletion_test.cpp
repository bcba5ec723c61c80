// Deleting the rows chosen in a navigator section: the order gates go in, owners
// already dealt with, the rule of each kind, locked objects, refusals, the outermost
// groups, sheets and modules through REMOVE, and one UNDO for each deletion.
//
// data/deletion.sch: sheet 1 holds R1 (in group INNER, which is inside OUTER), R2 (in
// group OTHER), the gates M ("must"), C ("can") and N ("next") of U1, the two "must"
// gates A and B of U2, the bus B[0..1], net N1 (three wires, a junction, a label and the
// pin R1.1) and net N2 (a label and the pin R2.1, no wire); sheet 2 is empty.
#include "../Common/filter_fixture.h"

#include "UI/SchDesignManager/navigatorpage.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/kelvobasemodel.h"
#include "Document/Observer.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_net.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <algorithm>
#include <vector>

namespace NavigatorDeletionTest {

using FilterFixture::tWindow;

QByteArray DeletionText()
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/UI/SchDesignManager/data/deletion.sch"));
}

// Records the objects the drawing reports removed, in order.
class tRemovals : public cObserver {
public:
  explicit tRemovals(oDrawing* drawing) : cObserver(99) { drawing->GetObserverManager()->AddObserver(this); }
  void OnObjectRemoved(oAny* object) override
  {
    cObserver::OnObjectRemoved(object);
    order.push_back(object);
  }
  // The index of the object's first report; -1 when it was not reported.
  int IndexOf(const oAny* object) const
  {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == object)
        return int(i);
    return -1;
  }
  std::vector<oAny*> order;
};

// A section whose rows are the given objects, chosen one after the other in that order.
struct tSection {
  QStandardItemModel rows;
  SchDesignManagerSectionView section;

  void Choose(const std::vector<oAny*>& objects)
  {
    rows.clear();
    for (oAny* object : objects) {
      auto* item = new QStandardItem(object->GetName());
      item->setData(KelvoBaseModelClass::ObjectValue(object), UserRole::AnyObjectRole);
      rows.appendRow(item);
    }
    section.SetModel(&rows, false);
    QTreeView* tree = section.GetTreeView();
    for (int row = 0; row < int(objects.size()); ++row)
      tree->selectionModel()->select(tree->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

struct tDeletion {
  tWindow window{QStringLiteral("deletion.sch"), DeletionText()};
  tSection chosen;

  oDrawing* drawing() const { return window.drawing(); }
  oSheet* Sheet(int number) const { return drawing()->GetSchematic()->GetSheet(number); }
  oAny* Placed(const char* part, const char* gate) const
  {
    for (oAny* entry : ManagerSchematic::Entries(Sheet(1)->GetInstances())) {
      oInstance* instance = entry->ToInstance();
      if (instance->GetPart()->GetName() == QLatin1String(part) &&
          instance->GetGate()->GetName() == QLatin1String(gate))
        return instance;
    }
    ADD_FAILURE() << part << " " << gate;
    return nullptr;
  }
  oNet* Net(const char* name) const { return Sheet(1)->FindNet(QLatin1String(name)); }
  oAny* LabelOf(const char* net) const
  {
    for (oAny* segment : ManagerSchematic::Entries(Net(net)->GetChildren()))
      if (oLabel* label = segment->ToSegment()->FindFirstLabel())
        return label;
    ADD_FAILURE() << net;
    return nullptr;
  }
  oAny* Bus() const { return ManagerSchematic::Entries(Sheet(1)->GetBusses()).front(); }
  oAny* JunctionOf(const char* net) const
  {
    for (oAny* segment : ManagerSchematic::Entries(Net(net)->GetChildren()))
      for (oAny* child : FilterFixture::FindAll(segment, [](oAny* o) { return o->GetTypeId() == otJunction; }))
        return child;
    ADD_FAILURE() << net;
    return nullptr;
  }
  oAny* Group(const char* name) const
  {
    for (oAny* group : FilterFixture::FindAll(drawing()->GetSchematic(), [](oAny* o) { return o->ToSchematicGroup(); }))
      if (group->GetName() == QLatin1String(name))
        return group;
    ADD_FAILURE() << name;
    return nullptr;
  }
  // Deletes the chosen objects; the written file afterwards.
  QString Delete(const std::vector<oAny*>& objects)
  {
    chosen.Choose(objects);
    NavigatorPage::DeleteSelected(drawing(), &chosen.section);
    return window.Xml();
  }
  void Undo() { TypeCommandLine(window.window, QStringLiteral("UNDO;")); }
};

TEST(NavigatorDeletion, GatesThatNeedNotBePlacedGoFirstInReverseOrder)
{
  tDeletion d;
  const QString before = d.window.Xml();
  oAny* must = d.Placed("U1", "M");
  oAny* can = d.Placed("U1", "C");
  oAny* next = d.Placed("U1", "N");
  tRemovals removals(d.drawing());
  const QString after = d.Delete({must, can, next});
  EXPECT_FALSE(after.contains(QStringLiteral("part=\"U1\""))) << after.toStdString();
  EXPECT_FALSE(after.contains(QStringLiteral("name=\"U1\"")));
  ASSERT_GE(removals.IndexOf(next), 0);
  EXPECT_LT(removals.IndexOf(next), removals.IndexOf(can));
  EXPECT_LT(removals.IndexOf(can), removals.IndexOf(must));
  EXPECT_TRUE(d.window.answers.Texts().isEmpty()) << d.window.answers.Texts().join('|').toStdString();
  d.Undo();
  EXPECT_EQ(d.window.Xml(), before);
}

TEST(NavigatorDeletion, AnObjectWhoseOwnerWentIsSkippedAndEachKindHasItsRule)
{
  struct tCase {
    const char* name;
    // Chooses the rows of the fixture.
    std::vector<oAny*> (*choose)(const tDeletion&);
    // Which chosen objects are taken out themselves, in the order chosen.
    std::vector<bool> removed;
    // Texts the written file must lose and keep.
    std::vector<const char*> gone, kept;
  };
  const tCase cases[] = {
      {"net, then its label",
       [](const tDeletion& d) { return std::vector<oAny*>{d.Net("N1"), d.LabelOf("N1")}; },
       {true, false},
       {"name=\"N1\""},
       {"name=\"N2\""}},
      {"label, then its net",
       [](const tDeletion& d) { return std::vector<oAny*>{d.LabelOf("N1"), d.Net("N1")}; },
       {true, true},
       {"name=\"N1\""},
       {"name=\"N2\""}},
      {"a label on a segment with wires",
       [](const tDeletion& d) { return std::vector<oAny*>{d.LabelOf("N1")}; },
       {true},
       {"x=\"-12.7\""},
       {"name=\"N1\"", "<junction"}},
      {"a label alone with one pin",
       [](const tDeletion& d) { return std::vector<oAny*>{d.LabelOf("N2")}; },
       {false},
       {},
       {"x=\"25.4\"", "name=\"N2\""}},
      {"a junction",
       [](const tDeletion& d) { return std::vector<oAny*>{d.JunctionOf("N1")}; },
       {true},
       {"<junction"},
       {"name=\"N1\""}},
      {"a bus",
       [](const tDeletion& d) { return std::vector<oAny*>{d.Bus()}; },
       {true},
       {"B[0..1]"},
       {"name=\"N1\""}},
  };
  for (const tCase& c : cases) {
    tDeletion d;
    const QString before = d.window.Xml();
    const std::vector<oAny*> objects = c.choose(d);
    ASSERT_EQ(objects.size(), c.removed.size()) << c.name;
    tRemovals removals(d.drawing());
    const QString after = d.Delete(objects);
    for (const char* text : c.gone)
      EXPECT_FALSE(after.contains(QLatin1String(text))) << c.name << ": " << text;
    for (const char* text : c.kept)
      EXPECT_TRUE(after.contains(QLatin1String(text))) << c.name << ": " << text;
    int previous = -1;
    for (size_t i = 0; i < objects.size(); ++i) {
      const int at = removals.IndexOf(objects[i]);
      EXPECT_EQ(at >= 0, c.removed[i]) << c.name << ": object " << i;
      if (at >= 0) {
        EXPECT_GT(at, previous) << c.name << ": object " << i;
        previous = at;
      }
    }
    EXPECT_TRUE(d.window.answers.Texts().isEmpty()) << c.name;
    d.Undo();
    EXPECT_EQ(d.window.Xml(), before) << c.name;
  }
}

TEST(NavigatorDeletion, ALockedObjectStopsTheRestWithItsMessage)
{
  QByteArray text = FilterFixture::ManagerBoardText();
  text.replace("value=\"22k\" x=\"20\" y=\"10\"/>", "value=\"22k\" x=\"20\" y=\"10\" locked=\"yes\"/>");
  tWindow window(QStringLiteral("locked.brd"), text);
  const QString before = window.Xml();
  std::vector<oAny*> elements;
  for (const char* name : {"E1", "E2", "E3"})
    elements.push_back(FilterFixture::FindAll(window.drawing()->GetRootObject(), [name](oAny* o) {
                         return o->ToElement() && o->GetName() == QLatin1String(name);
                       }).front());
  ASSERT_TRUE(elements[1]->IsLocked());
  tSection chosen;
  chosen.Choose(elements);
  NavigatorPage::DeleteSelected(window.drawing(), &chosen.section);
  const QString after = window.Xml();
  EXPECT_FALSE(after.contains(QStringLiteral("name=\"E1\"")));
  EXPECT_TRUE(after.contains(QStringLiteral("name=\"E2\"")));
  EXPECT_TRUE(after.contains(QStringLiteral("name=\"E3\"")));
  EXPECT_EQ(window.answers.Texts(), QStringList{QStringLiteral("Cannot delete object E2. It is locked. ")});
  TypeCommandLine(window.window, QStringLiteral("UNDO;"));
  EXPECT_EQ(window.Xml(), before);
}

TEST(NavigatorDeletion, ARefusalStopsSilentlyAndTheGroupsStillGo)
{
  tDeletion d;
  const QString before = d.window.Xml();
  // Gates go first only when they need not be placed: these are taken in the order chosen.
  const QString after = d.Delete({d.Net("N1"), d.Placed("U2", "A"), d.Bus(), d.Group("OTHER")});
  EXPECT_FALSE(after.contains(QStringLiteral("name=\"N1\"")));
  // The part refused to lose one of its two "must" gates, with its own message only.
  EXPECT_TRUE(after.contains(QStringLiteral("gate=\"A\"")));
  EXPECT_TRUE(after.contains(QStringLiteral("B[0..1]")));
  const QStringList shown = d.window.answers.Texts();
  ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
  EXPECT_TRUE(shown.first().contains(QStringLiteral("several \"Must\" gates"))) << shown.first().toStdString();
  EXPECT_FALSE(after.contains(QStringLiteral("name=\"OTHER\"")));
  d.Undo();
  EXPECT_EQ(d.window.Xml(), before);
}

TEST(NavigatorDeletion, OnlyTheOutermostChosenGroupsGoInOneStep)
{
  tDeletion d;
  const QString before = d.window.Xml();
  oAny* inner = d.Group("INNER");
  oAny* outer = d.Group("OUTER");
  tRemovals removals(d.drawing());
  d.chosen.Choose({inner, outer});
  NavigatorPage::DeleteSelectedGroups(d.drawing(), &d.chosen.section);
  const QString after = d.window.Xml();
  EXPECT_FALSE(after.contains(QStringLiteral("name=\"OUTER\""))) << after.toStdString();
  EXPECT_EQ(std::count(removals.order.begin(), removals.order.end(), outer), 1);
  EXPECT_LE(std::count(removals.order.begin(), removals.order.end(), inner), 1);
  EXPECT_TRUE(after.contains(QStringLiteral("name=\"OTHER\"")));
  d.Undo();
  EXPECT_EQ(d.window.Xml(), before);
}

} // namespace NavigatorDeletionTest
