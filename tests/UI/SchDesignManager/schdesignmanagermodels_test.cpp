// The schematic design manager's lists over a small schematic: the sheets tree, the
// parts of the chosen sheets, and how both follow the change batches of edit steps.
#include "UI/SchDesignManager/schdesignmanagerpartsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"

#include "manager_schematic.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStringList>

#include <functional>
#include <memory>

using ManagerSchematic::tSchematic;

namespace {

using ObjectSet = KelvoBaseModelClass::ObjectSet;
using ParentSet = KelvoBaseModelClass::ParentSet;

// Each row of the tree, indented by depth: "column 0 | column 1".
QStringList TreeLines(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(), int depth = 0)
{
  // A row comes before its children, and each level adds two spaces: a module's sheet at depth 3,
  // below "All Sheets", a sheet and a module, starts with six. Children are looked up under the
  // column 0 index, where Qt tree models keep them.
  QStringList lines;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    lines << QString(depth * 2, QLatin1Char(' ')) + index.data().toString() + QStringLiteral(" | ") +
                 model.index(row, 1, parent).data().toString();
    lines << TreeLines(model, index, depth + 1);
  }
  return lines;
}

// Every cell of every top-level row, joined by "|".
QStringList RowTexts(const QAbstractItemModel& model)
{
  // Empty cells still get their separator, so a shifted column shows up. A part row ends in "|"
  // because its ninth cell, the module, is empty.
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
      cells << model.index(row, column).data().toString();
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// The index of the sheets tree reached by following display texts from the root.
QModelIndex Find(const QAbstractItemModel& model, const QStringList& path)
{
  // The invalid index is the model's root, so the search starts at the top level. Among siblings
  // with equal text the first one wins.
  QModelIndex index;
  for (const QString& text : path) {
    QModelIndex next;
    for (int row = 0; row < model.rowCount(index) && !next.isValid(); ++row)
      if (model.index(row, 0, index).data().toString() == text)
        next = model.index(row, 0, index);
    // One text without a match ends the search with an invalid index, which callers check with
    // `isValid()`. Going on would restart the search at the root, since an invalid parent means
    // the top level.
    if (!next.isValid())
      return QModelIndex();
    index = next;
  }
  return index;
}

// Holds both lists over one schematic. The order of members is binding: the models are built from
// the drawing in `fixture` and the selection from `sheets`, and destruction runs the other way, so
// nothing outlives what it points to.
struct tSheetsAndParts {
  tSchematic fixture;
  cSchDesignManagerSheetsModel sheets;
  cSchDesignManagerPartsModel parts;
  QItemSelectionModel selection;

  explicit tSheetsAndParts(bool thirdSheet = true)
      : fixture(thirdSheet), sheets(fixture.drawing.get()), parts(fixture.drawing.get()), selection(&sheets)
  {
  }

  // Chooses the rows at the paths in the sheets tree and fills the parts from them.
  void Choose(const std::vector<QStringList>& paths)
  {
    // Starts from an empty selection, because the loop only adds rows. The rows are added in the
    // order of the paths, and the parts list follows that order.
    selection.clearSelection();
    for (const QStringList& path : paths) {
      const QModelIndex index = Find(sheets, path);
      // A wrong path leaves this helper before the parts are filled, so the test then fails on an
      // unfilled list as well as on the path named here.
      ASSERT_TRUE(index.isValid()) << path.join(QLatin1Char('/')).toStdString();
      selection.select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The parts model does not follow the selection by itself; the rows change only with this
    // call.
    parts.Populate(&selection);
  }

  // One edit step as the page hands it to the lists.
  void Step(cSchDesignManagerBaseModel& model, const ObjectSet& inserted, const ObjectSet& removed,
            const ObjectSet& changed)
  {
    // The owners are collected first, because `ProcessChanges` takes them as input together with
    // the three sets of the batch.
    ParentSet owners;
    model.CollectAffectedOwners(inserted, removed, changed, owners);
    model.ProcessChanges(inserted, removed, changed, owners);
    // A model only raises this flag during a step and leaves the refill to its caller. The flag is
    // lowered before `Populate`, as a step handed over while it is up may be ignored.
    if (model.rebuildPending) {
      model.rebuildPending = false;
      model.Populate(nullptr);
    }
  }
};

const QStringList AllSheets = {QStringLiteral("All Sheets")};
QStringList Path(std::initializer_list<const char*> texts)
{
  // Prefixes the texts with the root row: `Path({"Sheet 2/3"})` gives "All Sheets", "Sheet 2/3".
  QStringList path = AllSheets;
  for (const char* text : texts)
    path << QString::fromUtf8(text);
  return path;
}

}  // namespace

TEST(SchDesignManagerSheetsModel, TreeOfSheetsModulesAndModuleSheets)
{
  tSheetsAndParts lists;
  // The number after a module's name counts its instances on that sheet: sheet 1 holds B1 and B2,
  // hence BETA(2), and sheet 2 holds only B3, hence BETA(1). The module's own sheet is listed
  // below each of these rows, so one sheet object can appear several times.
  EXPECT_EQ(TreeLines(lists.sheets), (QStringList{
                                         "All Sheets | ",
                                         "  Sheet 1/3 | Sheet",
                                         "    ALPHA(1) | Module",
                                         "      Sheet 1/1 | Module->Sheet",
                                         "    BETA(2) | Module",
                                         "      Sheet 1/1 | Module->Sheet",
                                         "  Sheet 2/3 | Sheet",
                                         "    BETA(1) | Module",
                                         "      Sheet 1/1 | Module->Sheet",
                                         "  Sheet 3/3 | Sheet",
                                     }));
  // Everything hangs below the single "All Sheets" row; sheets are not top-level rows.
  EXPECT_EQ(lists.sheets.rowCount(), 1);
  EXPECT_EQ(lists.sheets.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  EXPECT_EQ(lists.sheets.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));

  const QModelIndex sheet = Find(lists.sheets, Path({"Sheet 2/3"}));
  oSheet* second = lists.fixture.Sheet(2);
  EXPECT_EQ(AnyObjectFromVariant(sheet.data(UserRole::AnyObjectRole)), second);
  // The sheet context is stored as a general object: read as a sheet it is null.
  const QVariant context = sheet.data(UserRole::SchematicSheetContextRole);
  EXPECT_EQ(AnyObjectFromVariant(context), second);
  EXPECT_EQ(context.value<oSheet*>(), nullptr);
  EXPECT_FALSE(lists.sheets.flags(sheet) & Qt::ItemIsEditable);
  EXPECT_TRUE(lists.sheets.flags(Find(lists.sheets, AllSheets)) & Qt::ItemIsSelectable);
  // BETA has rows under two sheets; the index holds the one built last.
  EXPECT_EQ(lists.sheets.ObjectIndexItem(lists.fixture.Module("BETA")),
            lists.sheets.itemFromIndex(Find(lists.sheets, Path({"Sheet 2/3", "BETA(1)"}))));
}

TEST(SchDesignManagerSheetsModel, EditStepsRebuildOnlyWhenTheTreeChanges)
{
  struct tCase {
    const char* name;
    // Makes the batch; may change the schematic the way the step did.
    std::function<void(tSheetsAndParts&, ObjectSet& inserted, ObjectSet& removed, ObjectSet& changed)> batch;
    // Whether the step must leave `rebuildPending` set. Changes to existing sheets or modules must
    // not; inserted or removed sheets and module instances must.
    bool rebuilds;
    QStringList sheetRows;  // the rows under "All Sheets" after the step
  };
  const QStringList three = {"Sheet 1/3", "Sheet 2/3", "Sheet 3/3"};
  const std::vector<tCase> cases = {
      {"an empty step", [](tSheetsAndParts&, ObjectSet&, ObjectSet&, ObjectSet&) {}, false, three},
      {"a sheet's description",
       [](tSheetsAndParts& lists, ObjectSet&, ObjectSet&, ObjectSet& changed) {
         lists.fixture.Sheet(1)->ChangeDescription(QStringLiteral("power"));
         changed.insert(lists.fixture.Sheet(1));
       },
       false, three},
      {"a module", [](tSheetsAndParts& lists, ObjectSet&, ObjectSet&,
                      ObjectSet& changed) { changed.insert(lists.fixture.Module("ALPHA")); },
       false, three},
      {"a placed module instance",
       [](tSheetsAndParts& lists, ObjectSet& inserted, ObjectSet&, ObjectSet&) {
         // The instance is already on the sheet; the batch merely reports it as new. The flag is
         // therefore what this case tests, and the rebuilt tree has the same three sheets as
         // before.
         inserted.insert(lists.fixture.Placed(1, "A1"));
       },
       true, three},
      {"a deleted module instance",
       [](tSheetsAndParts& lists, ObjectSet&, ObjectSet& removed, ObjectSet&) {
         removed.insert(lists.fixture.Placed(1, "A1"));
       },
       true, three},
      {"a deleted sheet",
       [](tSheetsAndParts& lists, ObjectSet&, ObjectSet& removed, ObjectSet&) {
         // The sheet is only reported as removed and stays in the schematic, so the rebuild lists
         // three sheets again.
         removed.insert(lists.fixture.Sheet(3));
       },
       true, three},
      {"a fourth sheet",
       [](tSheetsAndParts& lists, ObjectSet& inserted, ObjectSet&, ObjectSet&) {
         // This sheet really is added to the schematic, and the total in every label grows with
         // it: "Sheet 1/3" becomes "Sheet 1/4".
         auto* sheet = new oSheet(lists.fixture.schematic);
         lists.fixture.schematic->Insert(sheet);
         inserted.insert(sheet);
       },
       true, {"Sheet 1/4", "Sheet 2/4", "Sheet 3/4", "Sheet 4/4"}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    tSheetsAndParts lists;
    // The address of the root item serves as the mark of a rebuild: as long as the tree is edited
    // in place, the same item stays at row 0.
    QStandardItem* root = lists.sheets.item(0, 0);
    ObjectSet inserted, removed, changed;
    // Runs after the lists are built, so the model still holds the tree from before the step.
    test.batch(lists, inserted, removed, changed);
    ParentSet owners;
    lists.sheets.CollectAffectedOwners(inserted, removed, changed, owners);
    lists.sheets.ProcessChanges(inserted, removed, changed, owners);
    EXPECT_EQ(lists.sheets.rebuildPending, test.rebuilds);
    // Only compared where no rebuild is due. After a rebuild the address proves nothing, since a
    // new item may be given the old one's memory.
    if (!test.rebuilds)
      EXPECT_EQ(lists.sheets.item(0, 0), root) << "the tree was built anew";
    // The sheets model has not rebuilt itself at this point; the test does it, as `Step` does,
    // before it reads the rows.
    if (test.rebuilds) {
      lists.sheets.rebuildPending = false;
      lists.sheets.Populate(nullptr);
    }
    QStringList rows;
    const QModelIndex all = Find(lists.sheets, AllSheets);
    for (int row = 0; row < lists.sheets.rowCount(all); ++row)
      rows << lists.sheets.index(row, 0, all).data().toString();
    EXPECT_EQ(rows, test.sheetRows);
  }
}

TEST(SchDesignManagerSheetsModel, ADeletedSheetLosesItsRowAtOnce)
{
  tSheetsAndParts lists;
  oSheet* second = lists.fixture.Sheet(2);
  // No `Populate` follows, so the checks below see the direct effect of the step: the row and its
  // index entry must be gone before the tree is built anew. A leftover entry would lead from a
  // deleted sheet to a deleted item.
  lists.sheets.ProcessChanges({}, {second}, {}, {});
  EXPECT_FALSE(Find(lists.sheets, Path({"Sheet 2/3"})).isValid());
  EXPECT_EQ(lists.sheets.ObjectIndexItem(second), nullptr);
  // The remaining rows keep their old labels for now; "Sheet 1/3" is still found under that text
  // below although only two rows are left.
  EXPECT_EQ(lists.sheets.rowCount(Find(lists.sheets, AllSheets)), 2);
  // A further step before the rebuild leaves the pending tree alone.
  lists.sheets.ProcessChanges({}, {lists.fixture.Sheet(1)}, {}, {});
  EXPECT_TRUE(Find(lists.sheets, Path({"Sheet 1/3"})).isValid());
}

TEST(SchDesignManagerSheetsModel, WithoutASchematicTheTreeIsEmpty)
{
  // The two columns exist even without a document, so a view keeps its header over an empty tree.
  cSchDesignManagerSheetsModel none(nullptr);
  EXPECT_EQ(none.rowCount(), 0);
  EXPECT_EQ(none.columnCount(), 2);
  tSheetsAndParts lists;
  lists.sheets.SetDocument(nullptr);
  EXPECT_EQ(lists.sheets.rowCount(), 0);
  // A refresh after the document is gone must cope with the null document and not bring back old
  // rows.
  lists.sheets.Refresh();
  EXPECT_EQ(lists.sheets.rowCount(), 0);
}

TEST(SchDesignManagerPartsModel, RowsOfTheChosenSheets)
{
  // The cells are type, name, value, library, device, gate, footprint, sheet and module. U1 has
  // two gates and so two rows, U1A and U1B. A "--" stands in cells that have nothing to show,
  // while the module cell of a part is left empty.
  const QString r1 = "Part|R1|10k|fix|-T|G$1|P|1/3|";
  const QString u1a = "Part|U1A|LM|fix|--|A|--|1/3|";
  const QString u1b = "Part|U1B|LM|fix|--|B|--|1/3|";
  const QString b1 = "Module Instance|B1|BETA|--|--|--|--|1/3|BETA";
  const QString b2 = "Module Instance|B2|BETA|--|--|--|--|1/3|BETA";
  const QString a1 = "Module Instance|A1|ALPHA|--|--|--|--|1/3|ALPHA";
  const QString r2 = "Part|R2|22k|fix|-T|G$1|P|2/3|";
  const QString b3 = "Module Instance|B3|BETA|--|--|--|--|2/3|BETA";
  // RB and RA lie on the sheets inside BETA and ALPHA. Their sheet cell counts within the module,
  // hence "1/1" and not a number out of three.
  const QString rb = "Part|RB|1k|fix|-T|G$1|P|1/1|";
  const QString ra = "Part|RA|2k|fix|-T|G$1|P|1/1|";
  struct tCase {
    const char* name;
    std::vector<QStringList> chosen;
    QStringList rows;
  };
  // Choosing "All Sheets" lists RB before RA, so modules come in another order than in the tree,
  // where ALPHA stands above BETA on sheet 1. In the case with two BETA rows both paths lead to
  // the same sheet, and its part must be listed once, not twice.
  const std::vector<tCase> cases = {
      {"nothing", {}, {}},
      {"all sheets: top sheets, then module sheets module by module",
       {AllSheets},
       {r1, u1a, u1b, b1, b2, a1, r2, b3, rb, ra}},
      {"one sheet: its gates, then its module instances", {Path({"Sheet 1/3"})}, {r1, u1a, u1b, b1, b2, a1}},
      {"a module sheet", {Path({"Sheet 1/3", "ALPHA(1)", "Sheet 1/1"})}, {ra}},
      {"a module row adds nothing", {Path({"Sheet 1/3", "ALPHA(1)"})}, {}},
      {"two sheets in the order chosen", {Path({"Sheet 2/3"}), Path({"Sheet 1/3"})},
       {r2, b3, r1, u1a, u1b, b1, b2, a1}},
      {"one module sheet through two rows",
       {Path({"Sheet 1/3", "BETA(2)", "Sheet 1/1"}), Path({"Sheet 2/3", "BETA(1)", "Sheet 1/1"})},
       {rb}},
      {"the empty sheet", {Path({"Sheet 3/3"})}, {}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.name);
    // New lists for each case, so the rows can only come from this case's choice.
    tSheetsAndParts lists;
    lists.Choose(test.chosen);
    EXPECT_EQ(RowTexts(lists.parts), test.rows);
  }
}

TEST(SchDesignManagerPartsModel, ColumnsTypeCellAndSearchRoles)
{
  tSheetsAndParts lists;
  QStringList headers;
  QStringList searched;
  for (int column = 0; column < lists.parts.columnCount(); ++column) {
    headers << lists.parts.headerData(column, Qt::Horizontal).toString();
    // A column counts as searched when its header answers the sort role. Eight of the nine do;
    // "Sheet" is the one left out.
    if (lists.parts.headerData(column, Qt::Horizontal, UserRole::SortRole).isValid())
      searched << headers.last();
    EXPECT_FALSE(lists.parts.headerData(column, Qt::Horizontal, UserRole::HideableRole).isValid());
  }
  EXPECT_EQ(headers, (QStringList{"Type", "Name", "Value", "Library", "Device", "Gate", "Footprint", "Sheet",
                                  "Module"}));
  EXPECT_EQ(searched, (QStringList{"Type", "Name", "Value", "Library", "Device", "Gate", "Footprint", "Module"}));

  // The headers above are there from construction, but the rows exist only after a choice has been
  // made.
  lists.Choose({Path({"Sheet 1/3"})});
  const QModelIndex type = lists.parts.index(0, 0);
  EXPECT_EQ(type.data(Qt::ToolTipRole).toString(), QStringLiteral("Part"));
  EXPECT_EQ(type.data(UserRole::SortRole).toString(), QStringLiteral("Part"));
  EXPECT_FALSE(type.data(Qt::DecorationRole).value<QIcon>().isNull());
  // The row leads back to the instance placed on the sheet, not to the part, which may own several
  // rows.
  EXPECT_EQ(AnyObjectFromVariant(type.data(UserRole::AnyObjectRole)), lists.fixture.Placed(1, "R1"));
  for (int column = 0; column < lists.parts.columnCount(); ++column)
    EXPECT_FALSE(lists.parts.flags(lists.parts.index(0, column)) & Qt::ItemIsEditable) << column;
  EXPECT_EQ(lists.parts.GetObjectTypes(), (KelvoBaseModelClass::ObjectTypeSet{otInstance, otModuleInstance}));
  // The chosen sheet takes new objects; other sheets do not.
  EXPECT_EQ(lists.parts.AcceptedParents(), (ParentSet{lists.fixture.Sheet(1)}));
}

TEST(SchDesignManagerPartsModel, EditStepsOnTheListedParts)
{
  tSheetsAndParts lists;
  lists.Choose({AllSheets});
  // All ten rows are listed here, so the copy added below lands at row index 10, which is
  // `listed`.
  const int listed = lists.parts.rowCount();

  // A part placed later on a listed sheet comes last.
  oAny* r2 = lists.fixture.Placed(2, "R2");
  // The copy is put on sheet 2 before the step is handed over. The list accepts an object by its
  // parent, and a copy without one would be turned away.
  oAny* copy = r2->Duplicate();
  lists.fixture.Sheet(2)->Insert(copy);
  lists.Step(lists.parts, {copy}, {}, {});
  ASSERT_EQ(lists.parts.rowCount(), listed + 1);
  EXPECT_EQ(AnyObjectFromVariant(lists.parts.index(listed, 0).data(UserRole::AnyObjectRole)), copy);

  // A changed part refreshes the rows of both its gates where they are.
  oPart* u1 = lists.fixture.Part("U1");
  // The batch names only the part, which has no row of its own. The model has to get from it to
  // the rows of its gates, U1A at row 1 and U1B at row 2; column 2 is the value.
  u1->ChangeValue(QStringLiteral("TL072"));
  lists.Step(lists.parts, {}, {}, {u1});
  EXPECT_EQ(lists.parts.rowCount(), listed + 1);
  EXPECT_EQ(lists.parts.index(1, 2).data().toString(), QStringLiteral("TL072"));
  EXPECT_EQ(lists.parts.index(2, 2).data().toString(), QStringLiteral("TL072"));

  // A removed instance loses its row; a second removal of it is ignored.
  oAny* r1 = lists.fixture.Placed(1, "R1");
  // With the copy the list had eleven rows, so one removal brings it back to `listed`.
  lists.Step(lists.parts, {}, {r1}, {});
  EXPECT_EQ(lists.parts.rowCount(), listed);
  EXPECT_EQ(lists.parts.ObjectIndexItem(r1), nullptr);
  // R1 has no index entry any more. The step must take that as nothing to do and not remove some
  // other row.
  lists.Step(lists.parts, {}, {r1}, {});
  EXPECT_EQ(lists.parts.rowCount(), listed);
}

TEST(SchDesignManagerPartsModel, ObjectsOutsideTheChosenSheetsStayOut)
{
  tSheetsAndParts lists;
  lists.Choose({Path({"Sheet 1/3"})});
  // Comparing the full texts catches a changed cell as well as an added row.
  const QStringList before = RowTexts(lists.parts);
  oAny* r2 = lists.fixture.Placed(2, "R2");
  oAny* copy = r2->Duplicate();
  lists.fixture.Sheet(2)->Insert(copy);
  // Placed on an unlisted sheet; and a change of an unlisted part.
  lists.Step(lists.parts, {copy}, {}, {lists.fixture.Part("R2")});
  EXPECT_EQ(RowTexts(lists.parts), before);
}

TEST(SchDesignManagerBaseModel, RegistrationAndAcceptance)
{
  tSheetsAndParts lists;
  cSchDesignManagerPartsModel& parts = lists.parts;
  lists.Choose({Path({"Sheet 1/3"})});
  oAny* r1 = lists.fixture.Placed(1, "R1");

  // The later registration wins.
  parts.RegisterObject(parts.index(3, 0), r1);
  EXPECT_EQ(parts.ObjectIndexItem(r1), parts.item(3, 0));

  // The "All Sheets" row stands for no object: it adds a null parent, which accepts
  // nothing.
  lists.selection.clearSelection();
  lists.selection.select(Find(lists.sheets, AllSheets), QItemSelectionModel::Select);
  // Clearing first drops the parent collected from sheet 1, so the accepted parents below stem
  // from the new selection alone.
  parts.Clear();
  parts.CollectSelection(&lists.selection);
  EXPECT_EQ(parts.AcceptedParents(), (ParentSet{nullptr}));
  // R1's parent is sheet 1, which is not in the set. The null object is the delicate case: its
  // parent is null and so is the set's only member, yet it must still be refused.
  EXPECT_FALSE(parts.AcceptsObject(r1));
  EXPECT_FALSE(parts.AcceptsObject(nullptr));
  EXPECT_EQ(cSchDesignManagerBaseModel::ParentOf(r1), lists.fixture.Sheet(1));
  // A null object is a valid argument and has a null parent, so callers need no check of their
  // own.
  EXPECT_EQ(cSchDesignManagerBaseModel::ParentOf(nullptr), nullptr);
}

TEST(SchDesignManagerBaseModel, ChangedModuleInstanceKeepsItsRow)
{
  tSheetsAndParts lists;
  lists.Choose({Path({"Sheet 1/3"})});
  // Rows 0 and 3: R1 and B1. Spoil both texts; only the gate instance is refilled.
  lists.parts.setData(lists.parts.index(0, 1), QStringLiteral("spoilt"));
  lists.parts.setData(lists.parts.index(3, 1), QStringLiteral("spoilt"));
  lists.Step(lists.parts, {}, {}, {lists.fixture.Placed(1, "R1"), lists.fixture.Placed(1, "B1")});
  EXPECT_EQ(lists.parts.index(0, 1).data().toString(), QStringLiteral("R1"));
  // A changed module instance leaves its row as it was, neither rewritten nor removed.
  EXPECT_EQ(lists.parts.index(3, 1).data().toString(), QStringLiteral("spoilt"));
}

TEST(SchDesignManagerBaseModel, DocumentChangesEmptyTheLists)
{
  tSheetsAndParts lists;
  lists.Choose({AllSheets});
  ASSERT_GT(lists.parts.rowCount(), 0);
  // For the parts list a refresh means emptying it. The chosen sheets are not read again, so the
  // rows only return with the next `Choose`.
  lists.parts.Refresh();
  EXPECT_EQ(lists.parts.rowCount(), 0);
  lists.Choose({AllSheets});
  lists.parts.SetDocument(nullptr);
  EXPECT_EQ(lists.parts.rowCount(), 0);
  EXPECT_EQ(lists.parts.columnCount(), 9);
  // The selection still holds the "All Sheets" row, but without a document it must yield no rows.
  lists.parts.Populate(&lists.selection);
  EXPECT_EQ(lists.parts.rowCount(), 0);
}
