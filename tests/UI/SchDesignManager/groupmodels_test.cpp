// The groups tree of the navigator (owners, groups under their owner or under every row
// of their parent groups, "[Ungrouped]" last) and the members of the chosen rows, as
// they follow edit steps.
#include "UI/SchDesignManager/schdesignmanagergroupitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagergroupsmodel.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_circle.h"
#include "model/o_label.h"
#include "model/o_net.h"
#include "model/o_text.h"
#include "model/o_wire.h"

#include "navigator_schematic.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItem>

#include <algorithm>

namespace GroupModelsTest {

using namespace NavigatorSchematic;

using ObjectSet = KelvoBaseModelClass::ObjectSet;
using ParentSet = KelvoBaseModelClass::ParentSet;

// A schematic of its own: the sheets (each the given plain content), the modules (name
// and plain content of their one sheet) and the groups of the schematic.
QString SchematicText(const QStringList& sheets, const std::vector<std::pair<QString, QString>>& modules,
                      const QString& groups)
{
  // The head declares layer 94, the number that Wire() writes into its wires. No marker is filled
  // in here; the pieces added further down bring their own.
  QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
      "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
      "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n<layers>\n"
      "<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"97\" name=\"Info\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "</layers>\n<schematic>\n");
  // Without modules the whole element is left out, whereas the groups element below is written
  // even when it has no content.
  if (!modules.empty()) {
    text += QStringLiteral("<modules>\n");
    // The two-string form of arg() fills %1 and %2 in one pass, so a percent sign in a module's
    // name cannot be taken for the place of the content.
    for (const auto& module : modules)
      text += QStringLiteral("<module name=\"%1\" prefix=\"M\" dx=\"30.48\" dy=\"20.32\">\n<sheets>\n<sheet>\n<plain>\n"
                             "%2\n</plain>\n</sheet>\n</sheets>\n</module>\n")
                  .arg(module.first, module.second);
    text += QStringLiteral("</modules>\n");
  }
  text += QStringLiteral("<groups>\n%1\n</groups>\n<sheets>\n").arg(groups);
  // An empty string still yields a sheet, so the position in the list decides the sheet number: a
  // test can put wires on sheets 2 and 10 of twelve and leave the others blank.
  for (const QString& sheet : sheets)
    text += QStringLiteral("<sheet>\n<plain>\n%1\n</plain>\n</sheet>\n").arg(sheet);
  return text + QStringLiteral("</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

// A horizontal wire from x 0 to x 10 at the given height. Wire(7, "ALL") gives y1 and y2 of 7 and
// adds grouprefs="ALL"; without a group name the attribute is not written at all.
QString Wire(int y, const QString& groups = QString())
{
  // The first arg() replaces both places of %1 with the height. The second then fills %2, with an
  // empty string for a wire outside the groups.
  return QStringLiteral("<wire x1=\"0\" y1=\"%1\" x2=\"10\" y2=\"%1\" width=\"0.254\" layer=\"94\"%2/>")
      .arg(y)
      .arg(groups.isEmpty() ? QString() : QStringLiteral(" grouprefs=\"%1\"").arg(groups));
}

// Owns a drawing read from text. The order of the members matters: the answers exist before the
// constructor loads the drawing, and they are destroyed after it.
struct tLoaded {
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  explicit tLoaded(const QString& text)
  {
    QString report;
    // The unique_ptr takes over the loaded drawing. A failed load is recorded together with the
    // loader's report, but the constructor still finishes, so the test that made the object
    // carries on.
    drawing.reset(LoadDrawingFromXml(QStringLiteral("groups.sch"), text, &report));
    EXPECT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  }
};

// Searches everything below the root object and returns the first group of that name, or null when
// there is none. The comparison is case-sensitive.
oSchematicGroup* GroupIn(oDrawing* drawing, const char* name)
{
  for (oAny* group : FindBelow(drawing->GetRootObject(), [](oAny* o) { return o->ToSchematicGroup() != nullptr; }))
    if (group->GetName() == QLatin1String(name))
      return group->ToSchematicGroup();
  return nullptr;
}

// A new group of the owner, with the members given (both sides, no undo).
oSchematicGroup* NewGroup(oAny* owner, const char* name, const std::vector<oAny*>& members)
{
  // The group enters its owner's list before it takes members. A member that is refused counts as
  // a test failure, but the remaining ones are still tried and the group is returned.
  auto* group = new oSchematicGroup(owner);
  group->SetName(QLatin1String(name));
  owner->Insert(group);
  for (oAny* member : members)
    EXPECT_TRUE(group->InsertMember(member));
  return group;
}

// The tree with name, selectable, items, sheets and annotations (check states as "[x]",
// "[ ]"), children sorted so that the test does not depend on set order; "[Ungrouped]"
// stays last as the view's sort keeps it.
QStringList GroupTree(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(), int depth = 0)
{
  // Each entry pairs a row's name, used as the sort key, with the lines of the row and all its
  // descendants. Sorting siblings therefore moves whole subtrees and never parts a child from its
  // parent.
  std::vector<std::pair<QString, QStringList>> rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column) {
      const QModelIndex cell = model.index(row, column, parent);
      // A cell that has a check state prints as a box, and its text is used only when it has none.
      // That is why the annotations column reads "--" for GN and "[x]" for GA.
      const QVariant check = cell.data(Qt::CheckStateRole);
      cells << (check.isValid() ? (check.toInt() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                                : cell.data().toString());
    }
    // Owner rows fill only their first cell. Cutting the empty ones at the end lets them print as
    // "Main" instead of "Main||||".
    while (!cells.isEmpty() && cells.last().isEmpty())
      cells.removeLast();
    QStringList lines{QString(depth * 2, QLatin1Char(' ')) + cells.join(QLatin1Char('|'))};
    // Children hang below the cell in column 0, so that index is the parent for the next level,
    // which is indented by two more spaces.
    lines << GroupTree(model, model.index(row, 0, parent), depth + 1);
    rows.emplace_back(model.index(row, 0, parent).data().toString(), lines);
  }
  // The rank comes before the name because plain text order would put "M1" ahead of "Main" ('1'
  // sorts before 'a') and a lower-case name behind "[Ungrouped]". Rows of equal name keep the
  // order the model gives them.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const auto rank = [](const QString& text) {
      return text == QLatin1String("Main") ? 0 : text == QLatin1String("[Ungrouped]") ? 2 : 1;
    };
    return rank(a.first) != rank(b.first) ? rank(a.first) < rank(b.first) : a.first < b.first;
  });
  QStringList lines;
  for (const auto& row : rows)
    lines << row.second;
  return lines;
}

// Reports one edit step to a model in the two calls it needs: the owners gathered by the first are
// handed to the second. Nothing is edited here, so the caller changes the drawing beforehand and
// names the objects concerned in the right set.
void Apply(cSchDesignManagerBaseModel& model, const ObjectSet& inserted, const ObjectSet& removed,
           const ObjectSet& changed)
{
  ParentSet owners;
  model.CollectAffectedOwners(inserted, removed, changed, owners);
  model.ProcessChanges(inserted, removed, changed, owners);
}

// Gives the number expected in an owner's "[Ungrouped]" row. Asking the owner spares the tests a
// fixed number that would have to follow each change to the fixture's schematic.
int UngroupedCount(const oSchematicBase* owner)
{
  cObjectSet objects;
  owner->GetGroupableObjects(objects);
  return objects.size();
}


TEST(SchDesignManagerGroupsModel, TreeOfTheNavigatorSchematic)
{
  tNavigatorSchematic fixture;
  cSchDesignManagerGroupsModel groups(fixture.drawing);
  // In the rows expected below, a sub-group counts as one item and brings its sheets along: GA
  // holds a wire on sheet 1 and the group GB from sheet 2, which makes 2 items and "1/5, 2/5".
  const QString main = QString::number(UngroupedCount(fixture.schematic));
  const QString module = QString::number(UngroupedCount(fixture.Module()));
  // Groups show their annotations unless told otherwise; GN is not selectable.
  EXPECT_EQ(GroupTree(groups), (QStringList{"Main", "  GA|[x]|2|1/5, 2/5|[x]", "    GB|[x]|1|2/5|[x]",
                                            "  GN|[ ]|1|3/5|--", "  [Ungrouped]|[ ]|" + main + "|--|--", "M1",
                                            "  MG|[x]|1|1/1|[x]", "  [Ungrouped]|[ ]|" + module + "|--|--"}));
  // The ungrouped objects of the schematic include its placed parts and leave out the
  // grouped ones.
  EXPECT_GE(main.toInt(), 3);
  // Headers, hierarchy texts, the ungrouped row's objects and owner.
  EXPECT_EQ(groups.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Sheet(s)"));
  // Column 1 shows boxes rather than text, so its header names the check state as the role to sort
  // by.
  EXPECT_EQ(groups.headerData(1, Qt::Horizontal, UserRole::SortRole).toInt(), int(Qt::CheckStateRole));
  const QModelIndexList gb = groups.FindRowsOf(fixture.Group("GB"), -1);
  ASSERT_EQ(gb.size(), 1);
  // The hierarchy text holds just the direct parent and the row itself: GB gives "GA:GB", not
  // "Main:GA:GB".
  EXPECT_EQ(gb.first().data(UserRole::TreeHierarchyStringRole).toString(), QStringLiteral("GA:GB"));
  EXPECT_EQ(gb.first().parent().data(UserRole::TreeHierarchyStringRole).toString(), QStringLiteral("Main:GA"));
  // Takes the last child of the first owner straight from the model, because GroupTree() sorts and
  // would hide a wrong position.
  const QModelIndex ungrouped = groups.index(groups.rowCount(groups.index(0, 0)) - 1, 0, groups.index(0, 0));
  EXPECT_TRUE(cSchDesignManagerGroupsModel::IsUngroupedRow(ungrouped));
  // An "[Ungrouped]" row stands for a whole vector of objects, so the schematic it belongs to is
  // read through a role of its own.
  EXPECT_EQ(AnyObjectFromVariant(ungrouped.data(UserRole::ParentObjectRole)), fixture.schematic);
  EXPECT_EQ(int(ungrouped.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>().size()), main.toInt());
  EXPECT_EQ(ungrouped.sibling(ungrouped.row(), 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  // These two names are matched by text, and GroupTree() ranks its rows by the same rule.
  EXPECT_TRUE(groups.IsPinnedFirst(QStringLiteral("Main")));
  EXPECT_TRUE(groups.IsPinnedLast(QStringLiteral("[Ungrouped]")));
}

TEST(SchDesignManagerGroupsModel, ASchematicWithoutGroupsOrModules)
{
  // Two wires on the first sheet and one on the second make the 3 ungrouped items. With no
  // modules, "Main" is the only owner row.
  tLoaded loaded(SchematicText({Wire(0) + Wire(5), Wire(10)}, {}, QString()));
  cSchDesignManagerGroupsModel groups(loaded.drawing.get());
  EXPECT_EQ(GroupTree(groups), (QStringList{"Main", "  [Ungrouped]|[ ]|3|--|--"}));
}

TEST(SchDesignManagerGroupsModel, SheetsTextInNameOrder)
{
  // Only sheets 2 and 10 of the twelve carry a wire of G, a pair whose text order differs from its
  // number order.
  QStringList sheets;
  for (int sheet = 1; sheet <= 12; ++sheet)
    sheets << (sheet == 2 || sheet == 10 ? Wire(sheet, QStringLiteral("G")) : QString());
  tLoaded loaded(SchematicText(sheets, {},
                               QStringLiteral("<schematic_group name=\"G\"/>\n<schematic_group name=\"H\"/>\n"
                                              "<schematic_group name=\"N\" selectable=\"no\" grouprefs=\"H\"/>")));
  // Sheet names are compared as text, so "10/12" comes before "2/12" because '1' sorts before '2'.
  EXPECT_EQ(cSchDesignManagerGroupsModel::GetGroupSheetsText(GroupIn(loaded.drawing.get(), "G")),
            QStringLiteral("10/12, 2/12"));
  // A group whose only member is a sub-group without a sheet group.
  EXPECT_EQ(cSchDesignManagerGroupsModel::GetGroupSheetsText(GroupIn(loaded.drawing.get(), "H")),
            QStringLiteral("--"));
}

TEST(SchDesignManagerGroupsModel, EditSteps)
{
  struct tCase {
    const char* what;
    // Changes the drawing and tells the batch.
    std::function<void(tNavigatorSchematic&, ObjectSet&, ObjectSet&, ObjectSet&)> edit;
    // The rows from "Main" down to its "[Ungrouped]" row, which is left out. "%GA" is replaced by
    // the name of the sheet that GA's sheet group lies on after the edit.
    QStringList mainRows;
  };
  const std::vector<tCase> cases = {
      {"a new group over two top-level groups takes their rows",
       [](tNavigatorSchematic& f, ObjectSet& inserted, ObjectSet&, ObjectSet& changed) {
         // GA and GN count as changed because they gained a parent. Both must leave the top level,
         // and GB has to move along below GA, one level deeper than before.
         oSchematicGroup* group = NewGroup(f.schematic, "GX", {f.Group("GA"), f.Group("GN")});
         inserted = {group};
         changed = {f.Group("GA"), f.Group("GN")};
       },
       // GX lies where GA's sheet group does; GN has none.
       {"Main", "  GX|[x]|2|%GA|[x]", "    GA|[x]|2|1/5, 2/5|[x]", "      GB|[x]|1|2/5|[x]", "    GN|[ ]|1|3/5|--"}},
      {"leaving the only parent group: the row moves under the owner",
       [](tNavigatorSchematic& f, ObjectSet&, ObjectSet&, ObjectSet& changed) {
         // Both sides of the broken link are reported. GA falls from 2 items to 1 and loses sheet
         // 2/5, which it had only through GB.
         EXPECT_TRUE(f.Group("GA")->TakeMember(f.Group("GB")));
         changed = {f.Group("GA"), f.Group("GB")};
       },
       {"Main", "  GA|[x]|1|1/5|[x]", "  GB|[x]|1|2/5|[x]", "  GN|[ ]|1|3/5|--"}},
      {"a group made selectable shows its annotations flag",
       [](tNavigatorSchematic& f, ObjectSet&, ObjectSet&, ObjectSet& changed) {
         // Only a selectable group has a box for its annotations. GN's cell therefore turns from
         // "--" into "[ ]" here, while GB, selectable all along, just loses its tick.
         f.Group("GN")->SetSelectable(true);
         f.Group("GN")->SetShowAnnotations(false);
         f.Group("GB")->SetShowAnnotations(false);
         changed = {f.Group("GN"), f.Group("GB")};
       },
       {"Main", "  GA|[x]|2|1/5, 2/5|[x]", "    GB|[x]|1|2/5|[ ]", "  GN|[x]|1|3/5|[ ]"}},
      {"a group nested under a parent with two rows gets a row under both",
       [](tNavigatorSchematic& f, ObjectSet& inserted, ObjectSet&, ObjectSet& changed) {
         // GB now lies in both GA and GN, so the new GC inside it needs two rows as well. GC is
         // empty: it raises GB's items to 2 but adds no sheet, while GN gains sheet 2/5 through
         // GB.
         EXPECT_TRUE(f.Group("GN")->InsertMember(f.Group("GB")));
         oSchematicGroup* group = NewGroup(f.schematic, "GC", {});
         EXPECT_TRUE(f.Group("GB")->InsertMember(group));
         inserted = {group};
         changed = {f.Group("GB"), f.Group("GN")};
       },
       {"Main", "  GA|[x]|2|1/5, 2/5|[x]", "    GB|[x]|2|2/5|[x]", "      GC|[x]|0|--|[x]", "  GN|[ ]|2|2/5, 3/5|--",
        "    GB|[x]|2|2/5|[x]", "      GC|[x]|0|--|[x]"}},
      {"a removed group loses its row", [](tNavigatorSchematic& f, ObjectSet&, ObjectSet& removed, ObjectSet&) {
         // GN itself stays in the drawing; its row goes because the batch names it as removed.
         removed = {f.Group("GN")};
       },
       {"Main", "  GA|[x]|2|1/5, 2/5|[x]", "    GB|[x]|1|2/5|[x]"}},
  };
  for (const tCase& test : cases) {
    // Each case gets a fresh fixture, and the model is built before the edit. It must reach the
    // expected rows by following the batch, not by reading the finished drawing.
    tNavigatorSchematic fixture;
    cSchDesignManagerGroupsModel groups(fixture.drawing);
    ObjectSet inserted, removed, changed;
    test.edit(fixture, inserted, removed, changed);
    Apply(groups, inserted, removed, changed);
    EXPECT_TRUE(groups.IsReady());
    // The pattern has to match a whole line with an indent of two, so the first hit is Main's own
    // "[Ungrouped]" row. The cut drops that row and the modules after it.
    QStringList rows = GroupTree(groups);
    // The owner rows and "[Ungrouped]" rows are checked elsewhere.
    rows = rows.mid(0, rows.indexOf(QRegExp(QStringLiteral("  \\[Ungrouped\\].*"))));
    QStringList expected = test.mainRows;
    const oSheetGroup* sheetGroup = fixture.Group("GA")->GetSheetGroup();
    ASSERT_TRUE(sheetGroup);
    expected.replaceInStrings(QStringLiteral("%GA"), sheetGroup->GetSheet()->GetName());
    EXPECT_EQ(rows, expected) << test.what;
  }
}

TEST(SchDesignManagerGroupsModel, AnUngroupedObjectJoiningAModuleGroup)
{
  tNavigatorSchematic fixture;
  cSchDesignManagerGroupsModel groups(fixture.drawing);
  oModule* module = fixture.Module();
  // Counted before the part joins the group, since the owner leaves out grouped objects from then
  // on.
  const int before = UngroupedCount(module);
  oAny* part = fixture.Placed(fixture.ModuleSheet(), "RM");
  ASSERT_TRUE(fixture.Group("MG")->InsertMember(part));
  // The batch names the part and the group it joined: MG goes from 1 item to 2 and the module's
  // "[Ungrouped]" row loses one.
  Apply(groups, {}, {}, {fixture.Group("MG"), part});
  const QStringList tree = GroupTree(groups);
  EXPECT_TRUE(tree.contains(QStringLiteral("  MG|[x]|2|1/1|[x]"))) << tree.join(';').toStdString();
  EXPECT_TRUE(tree.contains(QStringLiteral("  [Ungrouped]|[ ]|%1|--|--").arg(before - 1)))
      << tree.join(';').toStdString();
}

TEST(SchDesignManagerGroupsModel, ModulesWhoseNamesBeginAlikeEachGetTheirGroups)
{
  // Both names start with the same letters, and "Main2" also starts like the "Main" row. Finding
  // an owner's row by the beginning of its name would hang a new group under the wrong one.
  tLoaded loaded(SchematicText({Wire(0)}, {{"Ma", Wire(1)}, {"Main2", Wire(2)}}, QString()));
  cSchDesignManagerGroupsModel groups(loaded.drawing.get());
  oSchematic* schematic = loaded.drawing->GetSchematic();
  std::vector<oAny*> modules = ListEntries(schematic->GetModules());
  ASSERT_EQ(modules.size(), 2u);
  ObjectSet inserted;
  for (oAny* module : modules)
    inserted.insert(NewGroup(module, module->GetName() == QLatin1String("MA") ? "GMA" : "GMAIN2", {}));
  Apply(groups, inserted, {}, {});
  // Module names are kept in upper case.
  EXPECT_EQ(GroupTree(groups), (QStringList{"Main", "  [Ungrouped]|[ ]|1|--|--", "MA", "  GMA|[x]|0|--|[x]",
                                            "  [Ungrouped]|[ ]|1|--|--", "MAIN2", "  GMAIN2|[x]|0|--|[x]",
                                            "  [Ungrouped]|[ ]|1|--|--"}));
  // The new rows stand before each owner's "[Ungrouped]" row in the model too.
  for (int owner = 1; owner < 3; ++owner)
    EXPECT_TRUE(cSchDesignManagerGroupsModel::IsUngroupedRow(groups.index(1, 0, groups.index(owner, 0))));

  // A deleted module takes its owner row with it.
  std::unique_ptr<oAny> gone(modules.front());
  // The module leaves the schematic's list but is kept alive by the unique_ptr until the test
  // ends, so the pointer in the batch stays valid while the model handles the removal.
  schematic->FindList(gone.get())->Take(gone.get());
  Apply(groups, {}, {gone.get()}, {});
  QStringList owners;
  for (int row = 0; row < groups.rowCount(); ++row)
    owners << groups.index(row, 0).data().toString();
  EXPECT_EQ(owners, (QStringList{"Main", "MAIN2"}));
}

// The groups tree and the members of its chosen rows.
struct tGroupLists {
  // The order of these members matters: both models are built from the fixture's drawing and the
  // selection from the groups model, so each must come after what it uses.
  tNavigatorSchematic fixture;
  cSchDesignManagerGroupsModel groups;
  cSchDesignManagerGroupItemsModel items;
  QItemSelectionModel selection;

  tGroupLists() : groups(fixture.drawing), items(fixture.drawing), selection(&groups) {}

  // Replaces the earlier choice, then fills the member list from the new one. With both arguments
  // empty the list ends up empty too.
  void Choose(const std::vector<const oAny*>& objects, const std::vector<const oAny*>& ungroupedOf = {})
  {
    selection.clearSelection();
    for (const oAny* object : objects)
      for (const QModelIndex& row : groups.FindRowsOf(object, 1))
        selection.select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // An "[Ungrouped]" row has no single object to be found by, so it is picked by its kind and
    // its owner.
    for (const oAny* owner : ungroupedOf)
      SelectWhere(selection, [owner](const QModelIndex& index) {
        return cSchDesignManagerGroupsModel::IsUngroupedRow(index) &&
               AnyObjectFromVariant(index.data(UserRole::ParentObjectRole)) == owner;
      });
    items.Populate(&selection);
  }
  // The objects of the rows, in row order.
  std::vector<oAny*> Listed() const
  {
    std::vector<oAny*> objects;
    for (int row = 0; row < items.rowCount(); ++row)
      objects.push_back(AnyObjectFromVariant(items.index(row, 0).data(UserRole::AnyObjectRole)));
    return objects;
  }
  bool Lists(const oAny* object) const
  {
    // Listed() builds a new vector on each call. The local copy makes begin and end belong to the
    // same one.
    const std::vector<oAny*> objects = Listed();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
  }
};

// Orders by address, which means nothing in itself but lets two lists be compared regardless of
// row order. Duplicates stay, so an object listed twice still shows up as a difference.
std::vector<oAny*> SortedObjects(std::vector<oAny*> objects)
{
  std::sort(objects.begin(), objects.end());
  return objects;
}

TEST(SchDesignManagerGroupItemsModel, MembersOfTheChosenRows)
{
  tGroupLists lists;
  tNavigatorSchematic& f = lists.fixture;
  // Nothing chosen: no columns, no rows.
  lists.Choose({});
  EXPECT_EQ(lists.items.columnCount(), 0);
  EXPECT_EQ(lists.items.rowCount(), 0);

  // A group with a wire, a text and a sub-group: three rows, the sub-group as "Group",
  // the sub-group's own members left out.
  oSchematicGroup* ga = f.Group("GA");
  oSchematicGroup* gb = f.Group("GB");
  oAny* wire = FindBelow(f.Sheet(1), [ga](oAny* o) { return o->ToWire() && ga->Contains(o); }).front();
  auto* text = new oText(f.Sheet(1));
  text->SetText(QStringLiteral("hello"));
  f.Sheet(1)->Insert(text);
  // The text joins before Choose() is called, because no edit step is reported here and the list
  // learns of it only by being filled anew.
  ASSERT_TRUE(ga->InsertMember(text));
  lists.Choose({ga});
  EXPECT_EQ(SortedObjects(lists.Listed()), SortedObjects({wire, text, gb}));
  for (int row = 0; row < lists.items.rowCount(); ++row)
    if (lists.Listed()[row] == gb)
      EXPECT_EQ(lists.items.index(row, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Group"));
  EXPECT_GT(lists.items.columnCount(), 1);
  EXPECT_EQ(lists.items.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  // The type cells have no display text, so the column sorts by the tooltip, which reads "Group"
  // for GB.
  EXPECT_EQ(lists.items.headerData(0, Qt::Horizontal, UserRole::SortRole).toInt(), int(Qt::ToolTipRole));
  EXPECT_EQ(lists.items.headerData(1, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AlwaysShow));
  EXPECT_TRUE(lists.items.index(0, 0).data().toString().isEmpty());

  // Two groups sharing an object: one row for it.
  oSchematicGroup* gn = f.Group("GN");
  // GA lists the wire, the text and GB; GN now lists its circle and the same wire. Together that
  // is five memberships but four rows.
  ASSERT_TRUE(gn->InsertMember(wire));
  lists.Choose({ga, gn});
  const std::vector<oAny*> listed = lists.Listed();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), wire), 1);
  EXPECT_EQ(listed.size(), 4u);

  // An owner row lists its ungrouped objects at once, like its "[Ungrouped]" row.
  lists.Choose({f.Module()});
  const std::vector<oAny*> ofOwner = SortedObjects(lists.Listed());
  lists.Choose({}, {f.Module()});
  EXPECT_EQ(SortedObjects(lists.Listed()), ofOwner);
  EXPECT_EQ(int(ofOwner.size()), UngroupedCount(f.Module()));
  // The source of a chosen "[Ungrouped]" row is its owner, not the objects the row stands for.
  EXPECT_EQ(lists.items.Sources(), (std::unordered_set<oAny*>{f.Module()}));
}

// A group's members are a set whose order follows the pointers' hash, new for every
// schematic read. The tree shows a group's groups in the order its owner lists its
// groups, and the member list takes the members in the order a walk over the
// schematic's lists meets them; the names are out of name order.
TEST(SchDesignManagerGroupItemsModel, SubGroupsAndMembersFollowTheSchematicsListsOnEveryRead)
{
  // Neither these names nor the heights of the wires below are in sorted order, so a list sorted
  // by name or position would not match.
  const QStringList subGroups = {"K", "D", "Q", "B", "M", "H", "T", "C"};
  QString groups = QStringLiteral("<schematic_group name=\"ALL\"/>\n");
  for (const QString& name : subGroups)
    groups += QStringLiteral("<schematic_group name=\"%1\" grouprefs=\"ALL\"/>\n").arg(name);
  const QString all = QStringLiteral("ALL");
  const QStringList sheets = {Wire(7, all) + Wire(2, all) + Wire(9, all), Wire(4, all) + Wire(1, all)};
  // Each pass reads the schematic again and gets new objects, so an order that depends on pointers
  // has three chances to show.
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    tLoaded loaded(SchematicText(sheets, {}, groups));
    oSchematicGroup* group = GroupIn(loaded.drawing.get(), "ALL");
    ASSERT_TRUE(group);
    cSchDesignManagerGroupsModel tree(loaded.drawing.get());
    const QModelIndexList rows = tree.FindRowsOf(group, -1);
    ASSERT_EQ(rows.size(), 1);
    QStringList children;
    for (int row = 0; row < tree.rowCount(rows.first()); ++row)
      children << tree.index(row, 0, rows.first()).data().toString();
    EXPECT_EQ(children, subGroups);

    cSchDesignManagerGroupItemsModel items(loaded.drawing.get());
    QItemSelectionModel selection(&tree);
    selection.select(rows.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    items.Populate(&selection);
    std::vector<oAny*> listed;
    for (int row = 0; row < items.rowCount(); ++row)
      listed.push_back(AnyObjectFromVariant(items.index(row, 0).data(UserRole::AnyObjectRole)));
    // A sheet lists the empty groups too: a group counts where the walk first meets it.
    std::vector<oAny*> walked;
    for (oAny* object : FindBelow(loaded.drawing->GetRootObject(),
                                  [group](oAny* o) { return group->GetMembers().contains(o); }))
      if (std::find(walked.begin(), walked.end(), object) == walked.end())
        walked.push_back(object);
    // Eight groups and 3 + 2 wires make 13. The count guards the comparison that follows, which
    // would also hold if the walk and the list missed the same objects.
    ASSERT_EQ(walked.size(), size_t(subGroups.size() + 5)) << "the groups and the five wires";
    EXPECT_EQ(listed, walked);
  }
}

TEST(SchDesignManagerGroupItemsModel, EditSteps)
{
  tGroupLists lists;
  tNavigatorSchematic& f = lists.fixture;
  oModule* module = f.Module();
  // The list is not filled again until the last step, so the changes checked in between come from
  // Apply() alone.
  lists.Choose({}, {module});
  oAny* part = f.Placed(f.ModuleSheet(), "RM");
  ASSERT_TRUE(lists.Lists(part));

  // A listed object that joins a group leaves the list.
  ASSERT_TRUE(f.Group("MG")->InsertMember(part));
  Apply(lists.items, {}, {}, {part, f.Group("MG")});
  EXPECT_FALSE(lists.Lists(part));

  // A new ungrouped object of the module joins it.
  auto* text = new oText(f.ModuleSheet());
  text->SetText(QStringLiteral("new"));
  f.ModuleSheet()->Insert(text);
  // The batch names just the text. That it belongs to the chosen module has to be worked out from
  // the text's place in one of the module's sheets.
  Apply(lists.items, {text}, {}, {});
  EXPECT_TRUE(lists.Lists(text));

  // A removed group leaves the sources.
  lists.Choose({f.Group("GA")});
  Apply(lists.items, {}, {f.Group("GA")}, {});
  EXPECT_TRUE(lists.items.Sources().empty());
}

TEST(SchDesignManagerGroupItemsModel, ARenamedNetRefreshesTheRowOfItsLabelInPlace)
{
  tGroupLists lists;
  tNavigatorSchematic& f = lists.fixture;
  oNet* net = f.Net(1, "N1");
  oAny* label = FindBelow(net, [](oAny* o) { return o->ToLabel() != nullptr; }).front();
  lists.Choose({}, {f.schematic});
  ASSERT_TRUE(lists.Lists(label));
  int row = 0;
  // The search has no end check of its own; it relies on the assertion above that the label is
  // listed.
  while (lists.Listed()[row] != label)
    ++row;
  // Reads the row found above again on each call, so it shows the texts before and after the edit.
  // Column 0 is skipped because it holds the type, which has no text.
  const auto cells = [&lists, row]() {
    QStringList texts;
    for (int column = 1; column < lists.items.columnCount(); ++column)
      texts << lists.items.index(row, column).data().toString();
    return texts;
  };
  ASSERT_TRUE(cells().contains(QStringLiteral("N1"))) << cells().join(';').toStdString();

  // A row that was removed and inserted again would show the new name too, but the view would lose
  // its selection. Counting removals tells the two apart.
  int removals = 0;
  QObject::connect(&lists.items, &QAbstractItemModel::rowsRemoved, [&removals]() { ++removals; });
  net->SetName(QStringLiteral("RENAMED"));
  // Only the net is reported as changed, not its label, so the model has to find the row that
  // shows the net's name by itself.
  Apply(lists.items, {}, {}, {net});
  EXPECT_EQ(removals, 0);
  EXPECT_EQ(lists.Listed()[row], label);
  EXPECT_TRUE(cells().contains(QStringLiteral("RENAMED"))) << cells().join(';').toStdString();
}

TEST(SchDesignManagerGroupItemsModel, AGroupNamedLikeTheUngroupedRowIsAGroup)
{
  tGroupLists lists;
  tNavigatorSchematic& f = lists.fixture;
  oAny* circle = FindBelow(f.Sheet(3), [](oAny* o) { return o->ToCircle() != nullptr; }).front();
  oSchematicGroup* named = f.Group("GN");
  named->SetName(QStringLiteral("[Ungrouped]"));
  Apply(lists.groups, {}, {}, {named});
  // The row is looked up by its object, since its text no longer tells it from the schematic's
  // real "[Ungrouped]" row.
  const QModelIndexList rows = lists.groups.FindRowsOf(named, -1);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().data().toString(), QStringLiteral("[Ungrouped]"));
  EXPECT_FALSE(cSchDesignManagerGroupsModel::IsUngroupedRow(rows.first()));
  // Chosen, it lists its member and stands as a source itself.
  lists.Choose({named});
  // Had the row been judged by its text, the list would hold the schematic's ungrouped objects and
  // the source would be the schematic. Instead it holds the group's one circle.
  EXPECT_EQ(lists.Listed(), std::vector<oAny*>{circle});
  EXPECT_EQ(lists.items.Sources(), (std::unordered_set<oAny*>{named}));
}

}  // namespace GroupModelsTest
