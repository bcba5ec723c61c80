// The members' table of the persistent groups a page shows: each member once, the
// columns of all members, sorting by a header click, the rows after a member is deleted,
// its place on the page, and the header's sizing that fills the viewport.
#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Inspector/allobjectpropertiestable.h"
#include "UI/Inspector/groupitemseditor.h"
#include "UI/Inspector/multianypropertiesinspector.h"
#include "UI/Inspector/singleanypropertiesinspector.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_basegroup.h"
#include "model/o_boardgroup.h"
#include "model/objecttypes.h"
#include "model/properties.h"

#include "inspector_fixture.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

using InspectorFixture::tInspectedBoard;
using InspectorFixture::tInspectedSchematic;
using InspectorFixture::tInspectorHooks;

QString Replaced(QString text, const QString& from, const QString& to)
{
  EXPECT_TRUE(text.contains(from)) << from.toStdString();
  return text.replace(from, to);
}

// G1 holds E1, the wire and the text; G2 holds E1 and E3; EMPTY holds nothing.
QString GroupBoardText()
{
  QString text = InspectorFixture::BoardText();
  text = Replaced(text, QStringLiteral("<elements>\n"),
                  QStringLiteral("<groups>\n<board_group name=\"G1\"/>\n<board_group name=\"G2\"/>\n"
                                 "<board_group name=\"EMPTY\"/>\n</groups>\n<elements>\n"));
  text = Replaced(text, QStringLiteral("value=\"10k\" x=\"10\" y=\"10\"/>"),
                  QStringLiteral("value=\"10k\" x=\"10\" y=\"10\" grouprefs=\"G1 G2\"/>"));
  text = Replaced(text, QStringLiteral("value=\"1n\" x=\"30\" y=\"10\"/>"),
                  QStringLiteral("value=\"1n\" x=\"30\" y=\"10\" grouprefs=\"G2\"/>"));
  text = Replaced(text, QStringLiteral("width=\"0.25\" layer=\"1\"/>"),
                  QStringLiteral("width=\"0.25\" layer=\"1\" grouprefs=\"G1\"/>"));
  text = Replaced(text, QStringLiteral("font=\"proportional\">HELLO"),
                  QStringLiteral("font=\"proportional\" grouprefs=\"G1\">HELLO"));
  return text;
}

struct tGroupBoard : tInspectedBoard {
  tGroupBoard() : tInspectedBoard(GroupBoardText()) {}
  oBaseGroup* Group(const char* name) const { return Board()->FindGroup(QLatin1String(name)); }
  // As the canvas marks a selection: the page's observer follows selected objects.
  void Select(const QList<oAny*>& objects)
  {
    for (oAny* object : objects)
      drawing->SetObjectSelected(object, true);
  }
};

// The page as the panel makes it for the selection, one object's or several objects',
// with the callables of a dock.
struct tGroupPage {
  explicit tGroupPage(const QList<oAny*>& objects)
  {
    if (objects.size() == 1)
      page = std::make_unique<cSingleAnyPropertiesInspector>(nullptr, objects.first(), cInspectorViewState(), false);
    else
      page = std::make_unique<cMultiAnyPropertiesInspector>(nullptr, objects, cInspectorViewState(), false);
    hooks.Install(*page);
  }
  ~tGroupPage()
  {
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  cAnyPropertiesInspector* operator->() const { return page.get(); }

  std::unique_ptr<cAnyPropertiesInspector> page;
  tInspectorHooks hooks;
};

// The objects of the table's rows in the order the view shows them.
QList<oAny*> ShownOrder(const cInspectorGroupItemsEditor& editor)
{
  QList<oAny*> order;
  const QSortFilterProxyModel* proxy = editor.GetProxy();
  for (int row = 0; row < proxy->rowCount(); ++row)
    order << editor.GetModel()->GetObject(proxy->mapToSource(proxy->index(row, 0)).row());
  return order;
}

QVariant SortValue(const cInspectorGroupItemsEditor& editor, oAny* object, int column)
{
  const cGroupItemsTableModel* model = editor.GetModel();
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->GetObject(row) == object)
      return model->index(row, column).data(Qt::UserRole);
  return QVariant();
}

void ClickHeader(QHeaderView* header, int section)
{
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                           header->height() / 2));
}

// The property columns a table gives the objects alone.
QSet<int> ColumnsOf(const QList<oAny*>& objects, oDrawing* drawing)
{
  cAllObjectPropertiesTable table;
  table.SetDrawing(drawing);
  table.SetObjects(objects);
  const QVector<int> columns = table.GetColumns();
  return QSet<int>(columns.begin(), columns.end());
}

} // namespace

TEST(GroupItemsEditor, GroupsSharingAMemberListItOnceWithTheColumnsOfAllMembers)
{
  cMessageAnswers answers;
  tGroupBoard board;
  oBaseGroup* g1 = board.Group("G1");
  oBaseGroup* g2 = board.Group("G2");
  ASSERT_TRUE(g1 && g2);
  ASSERT_EQ(g1->GetMembers().size(), 3);
  ASSERT_EQ(g2->GetMembers().size(), 2);
  InspectorFixture::tTestInspector page({g1, g2}, board.drawing.get());
  cInspectorGroupItemsEditor editor(&page, true);
  const cGroupItemsTableModel& model = *editor.GetModel();

  const QSet<oAny*> expected{board.Element("E1"), board.Element("E3"), board.Wire(), board.Text()};
  EXPECT_EQ(model.GetMembers(), expected);
  ASSERT_EQ(model.rowCount(), 4) << "E1 belongs to both groups and is one row";
  QSet<oAny*> rows;
  for (int row = 0; row < model.rowCount(); ++row)
    rows << model.GetObject(row);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(model.GetTable().GetDrawing(), board.drawing.get());

  // The columns: what each kind of member brings, together; the first column is the
  // object itself.
  const QSet<int> element = ColumnsOf({board.Element("E1")}, board.drawing.get());
  const QSet<int> wire = ColumnsOf({board.Wire()}, board.drawing.get());
  const QSet<int> text = ColumnsOf({board.Text()}, board.drawing.get());
  const QVector<int> shown = model.GetTable().GetColumns();
  EXPECT_EQ(QSet<int>(shown.begin(), shown.end()), element | wire | text);
  EXPECT_EQ(model.columnCount(), shown.size() + 1);
  for (int column = 1; column < model.columnCount(); ++column)
    EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::DisplayRole),
              cAllObjectPropertiesTable::GetKindHeader(shown[column - 1]))
        << column;

  // A property only a wire has stays empty in an element's row, and the reverse.
  const QSet<int> wireOnly = wire - element;
  const QSet<int> elementOnly = element - wire;
  ASSERT_FALSE(wireOnly.isEmpty());
  ASSERT_FALSE(elementOnly.isEmpty());
  for (int row = 0; row < model.rowCount(); ++row) {
    oAny* object = model.GetObject(row);
    const QSet<int>& lacking = object == board.Wire() ? elementOnly : object->ToElement() ? wireOnly : QSet<int>();
    for (int kind : lacking) {
      const QModelIndex cell = model.index(row, shown.indexOf(kind) + 1);
      EXPECT_TRUE(cell.data(Qt::DisplayRole).toString().isEmpty()) << object->GetName().toStdString() << " " << kind;
    }
  }
  // The list is for looking: no cell takes an edit, the view has no menu entries.
  const QModelIndex first = model.index(0, 1);
  EXPECT_FALSE(model.flags(first) & Qt::ItemIsEditable);
  const QVariant before = first.data(Qt::DisplayRole);
  EXPECT_FALSE(editor.GetModel()->setData(first, QStringLiteral("changed"), Qt::EditRole));
  EXPECT_EQ(first.data(Qt::DisplayRole), before);
  ASSERT_NE(editor.GetView()->GetMenu(), nullptr);
  EXPECT_TRUE(editor.GetView()->GetMenu()->Actions().isEmpty());
  EXPECT_TRUE(editor.GetView()->GetMenu()->Submenus().isEmpty());
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// Rows alike in the sorted column (at first the type) keep the board's order: the
// member set's own order follows the pointers' hash, new for every board read.
TEST(GroupItemsEditor, RowsAlikeInTheSortedColumnKeepTheBoardsOrderOnEveryRead)
{
  cMessageAnswers answers;
  const QStringList names = {"R5", "R2", "R8", "R1", "R7", "R3", "R6", "R4"};
  QString elements = QStringLiteral("<elements>\n");
  for (int k = 0; k < names.size(); ++k)
    elements +=
        QStringLiteral("<element name=\"%1\" library=\"fix\" package=\"P\" value=\"1\" x=\"%2\" y=\"50\" "
                       "grouprefs=\"G\"/>\n")
            .arg(names[k])
            .arg(10 * (k + 1));
  const QString text =
      Replaced(InspectorFixture::BoardText(), QStringLiteral("<elements>\n"),
               QStringLiteral("<groups>\n<board_group name=\"G\"/>\n</groups>\n") + elements);
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    tInspectedBoard board(text);
    oBaseGroup* group = board.Board()->FindGroup(QStringLiteral("G"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetMembers().size(), names.size());
    InspectorFixture::tTestInspector page({group}, board.drawing.get());
    cInspectorGroupItemsEditor editor(&page, true);
    QStringList shown;
    for (oAny* object : ShownOrder(editor))
      shown << object->GetName();
    EXPECT_EQ(shown, names);
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(GroupItemsEditor, AHeaderClickSortsByThatColumnAndASecondOneTurnsTheOrder)
{
  cMessageAnswers answers;
  tGroupBoard board;
  InspectorFixture::tTestInspector page({board.Group("G1"), board.Group("G2")}, board.drawing.get());
  cInspectorGroupItemsEditor editor(&page, true);
  editor.resize(700, 250);
  editor.show();
  QApplication::processEvents();
  QHeaderView* header = editor.GetView()->header();

  // The order the view shows is the order of the column's user-role values; rows
  // without a value are left out of the comparison.
  const auto expectSorted = [&](int column, Qt::SortOrder order, const char* when) {
    EXPECT_EQ(editor.GetProxy()->sortColumn(), column) << when;
    EXPECT_EQ(header->sortIndicatorOrder(), order) << when;
    QStringList values;
    for (oAny* object : ShownOrder(editor)) {
      const QVariant value = SortValue(editor, object, column);
      if (value.isValid())
        values << value.toString();
    }
    ASSERT_GE(values.size(), 3) << when;
    for (int i = 1; i < values.size(); ++i) {
      if (order == Qt::AscendingOrder)
        EXPECT_LE(values[i - 1], values[i]) << when << " row " << i;
      else
        EXPECT_GE(values[i - 1], values[i]) << when << " row " << i;
    }
  };
  // New: by type name, from Z to A; the type names differ, so the order says something.
  expectSorted(0, Qt::DescendingOrder, "new");
  EXPECT_NE(SortValue(editor, board.Wire(), 0), SortValue(editor, board.Element("E1"), 0));
  const QList<oAny*> descending = ShownOrder(editor);

  ClickHeader(header, 0);
  expectSorted(0, Qt::AscendingOrder, "first click");
  EXPECT_NE(ShownOrder(editor), descending);
  ClickHeader(header, 0);
  expectSorted(0, Qt::DescendingOrder, "second click");

  // Another column: the names, which differ in every row, so that the second click
  // gives the rows exactly the other way round.
  const int name = editor.GetModel()->GetTable().GetColumns().indexOf(pkName) + 1;
  ASSERT_GT(name, 0);
  ClickHeader(header, name);
  const Qt::SortOrder once = header->sortIndicatorOrder();
  expectSorted(name, once, "name column");
  const QList<oAny*> byName = ShownOrder(editor);
  ClickHeader(header, name);
  expectSorted(name, once == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder, "name column again");
  QList<oAny*> reversed(byName.rbegin(), byName.rend());
  EXPECT_EQ(ShownOrder(editor), reversed);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(GroupItemsEditor, OnceShownItsNarrowColumnsShareTheRestOfTheWidthEvenly)
{
  cMessageAnswers answers;
  tGroupBoard board;
  InspectorFixture::tTestInspector page({board.Group("G2")}, board.drawing.get());
  cInspectorGroupItemsEditor editor(&page, true);
  editor.resize(4000, 200);
  editor.show();
  // The sizing waits for the event loop, when the editor has its place and width.
  QApplication::processEvents();
  // As the header asks it: the tree view keeps the measure to itself.
  const QAbstractItemView* view = editor.GetView();
  QHeaderView* header = editor.GetView()->header();
  const int width = view->viewport()->width();
  ASSERT_GT(width, 3000);

  int sum = 0;
  QList<int> extras;
  // The first column, which takes the remainder of the division, may also be narrower
  // than the header's own minimum: its contents are not the header's hint.
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section))
      continue;
    const int contents = std::max(header->sectionSizeHint(section), view->sizeHintForColumn(section));
    sum += header->sectionSize(section);
    extras << header->sectionSize(section) - contents;
  }
  ASSERT_GE(extras.size(), 3);
  EXPECT_EQ(sum, width) << "the visible columns fill the table";
  EXPECT_GT(extras.last(), 0);
  for (int i = 2; i < extras.size(); ++i)
    EXPECT_EQ(extras[i], extras[1]) << "visible column " << i;
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(GroupItemsEditor, OnThePageOnlyGroupsWithMembersShowTheItemsAndADeletedMemberLeavesIt)
{
  cMessageAnswers answers;
  tGroupBoard board;
  const struct {
    const char* what;
    QList<oAny*> objects;
    bool shown;
  } cases[] = {
      {"one group with members", {board.Group("G2")}, true},
      {"a group without members", {board.Group("EMPTY")}, false},
      {"an element of a group", {board.Element("E1")}, false},
      {"two groups: the page of several objects", {board.Group("G1"), board.Group("G2")}, false},
  };
  for (const auto& c : cases) {
    tGroupPage page(c.objects);
    cInspectorGroupItemsEditor* editor = page->GetGroupItemsEditor();
    EXPECT_EQ(editor != nullptr, c.shown) << c.what;
    QList<QLabel*> titles;
    for (QLabel* label : page->findChildren<QLabel*>())
      if (label->text() == QLatin1String("<b>Items in Group</b>"))
        titles << label;
    EXPECT_EQ(titles.size(), c.shown ? 1 : 0) << c.what;
    if (!editor || titles.isEmpty())
      continue;
    // The title above the table, which takes both columns of its row.
    auto* grid = qobject_cast<QGridLayout*>(editor->parentWidget()->layout());
    ASSERT_NE(grid, nullptr) << c.what;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(editor), &row, &column, &rows, &columns);
    int titleRow = 0, titleColumn = 0;
    grid->getItemPosition(grid->indexOf(titles.first()), &titleRow, &titleColumn, &rows, &columns);
    EXPECT_EQ(titleRow + 1, row) << c.what;
    EXPECT_EQ(titleColumn, 0) << c.what;
    EXPECT_EQ(column, 0) << c.what;
    grid->getItemPosition(grid->indexOf(editor), &row, &column, &rows, &columns);
    EXPECT_EQ(columns, 2) << c.what;
    EXPECT_TRUE(editor->IsCompact()) << c.what;
  }

  // A member deleted in the drawing is gone from the rows once the step ends.
  oBaseGroup* group = board.Group("G2");
  board.Select({group});
  tGroupPage page({group});
  ASSERT_NE(page->GetGroupItemsEditor(), nullptr);
  EXPECT_EQ(page->GetGroupItemsEditor()->GetModel()->rowCount(), 2);
  oAny* e3 = board.Element("E3");
  board.drawing->BeginUndoStep(QStringLiteral("delete"));
  e3->Parent()->DeleteChild(e3, 0, false);
  board.drawing->EndUndoStep();
  ASSERT_EQ(board.Element("E3"), nullptr);
  cInspectorGroupItemsEditor* editor = page->GetGroupItemsEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetModel()->rowCount(), 1);
  EXPECT_EQ(ShownOrder(*editor), QList<oAny*>{board.Element("E1")});
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(GroupItemsEditor, ABoardGroupsSelectableBoxOffWritesTheFlagInOneStep)
{
  cMessageAnswers answers;
  tGroupBoard board;
  oBaseGroup* group = board.Group("G1");
  ASSERT_TRUE(group->IsSelectable());
  board.Select({group});
  const QString before = board.Xml();
  ASSERT_TRUE(before.contains(QLatin1String("<board_group name=\"G1\"/>")));
  tGroupPage page({group});
  const auto found = page->GetRowRegistry().find(pkGroupSelectable);
  ASSERT_NE(found, page->GetRowRegistry().end());
  auto* box = dynamic_cast<cCheckBox*>(found->second.front());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isChecked());

  box->click();
  EXPECT_FALSE(group->IsSelectable());
  const QString after = board.Xml();
  EXPECT_TRUE(after.contains(QLatin1String("<board_group name=\"G1\" selectable=\"no\"/>")))
      << InspectorFixture::NewLines(before, after);
  EXPECT_EQ(board.StepNames(), QStringList{QStringLiteral("Changing Properties")});
  EXPECT_EQ(page.hooks.suspended, page.hooks.resumed);
  EXPECT_FALSE(box->isChecked()) << "the row shows what was written";
  InspectorFixture::ExpectInspectedUndoAndRedo(board, before, after);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(GroupItemsEditor, TheMembersOfASchematicGroupAsShown)
{
  cMessageAnswers answers;
  QString text = InspectorFixture::SchematicText();
  text = Replaced(text, QStringLiteral("<parts>\n"),
                  QStringLiteral("<groups>\n<schematic_group name=\"BLOCK\"/>\n</groups>\n<parts>\n"));
  text = Replaced(text, QStringLiteral("gate=\"G$1\" x=\"10.16\" y=\"10.16\"/>"),
                  QStringLiteral("gate=\"G$1\" x=\"10.16\" y=\"10.16\" grouprefs=\"BLOCK\"/>"));
  text = Replaced(text, QStringLiteral("gate=\"G$1\" x=\"30.48\" y=\"10.16\"/>"),
                  QStringLiteral("gate=\"G$1\" x=\"30.48\" y=\"10.16\" grouprefs=\"BLOCK\"/>"));
  tInspectedSchematic schematic(text);
  auto* group = schematic.drawing->GetSchematic()->FindGroup(QStringLiteral("BLOCK"));
  ASSERT_NE(group, nullptr);
  tGroupPage page({group});
  cInspectorGroupItemsEditor* editor = page->GetGroupItemsEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetModel()->GetMembers(),
            (QSet<oAny*>{schematic.Instance("R1"), schematic.Instance("R2")}));
  page->resize(420, 640);
  page->show();
  QApplication::processEvents();
  const QImage picture = SaveScreenshot(page.page.get(), QStringLiteral("groupitemseditor_schematic_group"));
  EXPECT_FALSE(picture.isNull());
  // The columns fill the table once it is shown.
  QHeaderView* header = editor->GetView()->header();
  int sum = 0;
  for (int section = 0; section < header->count(); ++section)
    if (!header->isSectionHidden(section))
      sum += header->sectionSize(section);
  EXPECT_GE(sum, editor->GetView()->viewport()->width());
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

namespace {

// Contents that need 100, 100 and 101 pixels; it tells which sections were measured.
struct tMeasuredHeader : ContextMenuHeaderView {
  using ContextMenuHeaderView::ContextMenuHeaderView;
  QSize sectionSizeFromContents(int section) const override
  {
    measured.insert(section);
    return QSize(section == 2 ? 101 : 100, 20);
  }
  mutable std::set<int> measured;
};

} // namespace

TEST(GroupItemsEditor, FittingTheSectionsFillsTheViewportWithTheVisibleOnes)
{
  const struct {
    const char* what;
    int width;
    std::vector<int> hidden;
    std::vector<int> sizes; // of the visible sections, in order
  } cases[] = {
      // 500 - 301 = 199 over three: 66 each, the first takes the pixel left over.
      {"all visible", 500, {}, {167, 166, 167}},
      // 500 - 201 = 299 over two: 149 each, the first takes one more.
      {"the middle one hidden", 500, {1}, {250, 250}},
      {"the first one hidden", 301, {0}, {150, 151}},
      {"contents wider than the viewport", 200, {}, {100, 100, 101}},
      {"contents exactly as wide", 301, {}, {100, 100, 101}},
  };
  for (const auto& c : cases) {
    QStandardItemModel model(0, 3);
    QTreeView view;
    auto* header = new tMeasuredHeader(Qt::Horizontal, &view);
    view.setHeader(header);
    view.setModel(&model);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    header->setMinimumSectionSize(10);
    header->setStretchLastSection(false);
    for (int section = 0; section < 3; ++section)
      header->resizeSection(section, 33);
    for (int section : c.hidden)
      header->setSectionHidden(section, true);
    view.resize(c.width, 200);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.viewport()->width(), c.width) << c.what;
    ASSERT_EQ(header->frameWidth(), 0) << c.what;
    header->measured.clear();

    header->FitSectionsToViewport();
    std::vector<int> sizes;
    std::set<int> visible;
    for (int section = 0; section < 3; ++section)
      if (!header->isSectionHidden(section)) {
        sizes.push_back(header->sectionSize(section));
        visible.insert(section);
      }
    EXPECT_EQ(sizes, c.sizes) << c.what;
    EXPECT_EQ(header->measured, visible) << c.what << ": only the visible sections are measured";
    // A hidden section keeps the size it had when it is shown again.
    for (int section : c.hidden) {
      header->setSectionHidden(section, false);
      EXPECT_EQ(header->sectionSize(section), 33) << c.what;
    }
  }

  // A header that is not an item view's is left alone.
  QWidget plain;
  QStandardItemModel model(0, 3);
  auto* header = new tMeasuredHeader(Qt::Horizontal, &plain);
  header->setModel(&model);
  header->setMinimumSectionSize(10);
  header->setStretchLastSection(false);
  for (int section = 0; section < 3; ++section)
    header->resizeSection(section, 33);
  header->measured.clear();
  header->FitSectionsToViewport();
  EXPECT_TRUE(header->measured.empty());
  for (int section = 0; section < 3; ++section)
    EXPECT_EQ(header->sectionSize(section), 33) << section;
}
