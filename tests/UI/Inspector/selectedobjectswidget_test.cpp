// The table of the objects a page of several objects shows: which objects the chosen
// cells give, the check-box cells as painted, the sort carried to the next table, and
// that the table never edits what it lists.
#include "UI/Inspector/selectedobjectswidget.h"
#include "model/o_via.h"
#include "model/objecttypes.h"
#include "model/properties.h"

#include "inspector_fixture.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPalette>
#include <QRect>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The table over the given objects of the fixture board, as the page would build it.
struct tObjectsTable {
  // Members are destroyed in reverse order, so the table goes first, then the page, then the
  // board. The table is built from pointers to the other two, and this order has to stay if
  // members are added.
  cMessageAnswers answers;
  InspectorFixture::tInspectedBoard board;
  std::unique_ptr<InspectorFixture::tTestInspector> page;
  std::unique_ptr<cSelectedObjectsWidget> table;

  void Show(const QList<oAny*>& objects, const cInspectorViewState& state = cInspectorViewState())
  {
    // The old table goes before its page is replaced below; otherwise it would for a moment hold a
    // pointer to a deleted page.
    table.reset();
    page = std::make_unique<InspectorFixture::tTestInspector>(objects, board.drawing.get(), false, state);
    table = std::make_unique<cSelectedObjectsWidget>(page.get(), board.drawing.get());
    const int columns = table->GetModel()->columnCount();
    // The width grows with the number of columns, so that the cells whose pixels are checked lie
    // inside the picture. Three columns give 17 + 210 + 60 = 287.
    table->resize(17 + 70 * columns + 60, 220);
    table->show();
    // Showing and laying out the table takes events, and the tests read cell positions right after
    // this.
    QApplication::processEvents();
  }
  QList<oAny*> Elements() const
  {
    return {board.Element("E1"), board.Element("E2"), board.Element("E3")};
  }
  // The view's cell of a model row and column.
  QModelIndex Cell(int row, int column) const
  {
    // The tests count in model rows, but the view works on the sorting proxy, whose rows move with
    // the sort.
    return table->GetProxy()->mapFromSource(table->GetModel()->index(row, column));
  }
  int ColumnOf(int kind) const
  {
    // The list holds property kinds alone, while the model puts the object column before them. A
    // kind at index 0 is therefore model column 1, and a kind that is not shown gives -1.
    const int at = table->GetModel()->GetTable().GetColumns().indexOf(kind);
    return at < 0 ? -1 : at + 1;
  }
  // The model rows in the order the view shows them.
  QList<oAny*> ShownOrder() const
  {
    QList<oAny*> order;
    for (int row = 0; row < table->GetProxy()->rowCount(); ++row)
      order << table->GetModel()->GetObject(table->GetProxy()->mapToSource(table->GetProxy()->index(row, 0)).row());
    return order;
  }
  void ClickHeader(int section)
  {
    QHeaderView* header = table->GetView()->header();
    // The section position is taken relative to the viewport, so the click still hits the middle
    // of the section when the header is scrolled.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                             header->height() / 2));
  }
};

// The box around the pixels of the cell that differ from its corner, in cell coordinates.
QRect InkBox(const QImage& picture, const QRect& cell)
{
  // One pixel in from the corner serves as the background. Each pixel that differs widens the box,
  // which starts out as a null rectangle; a cell in one colour therefore returns an empty box, and
  // the tests check for that first.
  const QRgb background = picture.pixel(cell.left() + 1, cell.top() + 1);
  QRect box;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (picture.pixel(x, y) != background)
        box |= QRect(x - cell.left(), y - cell.top(), 1, 1);
  return box;
}

} // namespace

TEST(SelectedObjectsTable, TheChosenCellsGiveEachRowsObjectOnce)
{
  tObjectsTable t;
  t.Show(t.Elements());
  cSelectedObjectsWidget& table = *t.table;
  ASSERT_EQ(table.GetModel()->rowCount(), 3);
  const int last = table.GetModel()->columnCount() - 1;
  // With a last column beyond 1, the two cells of one row in the table below are really different
  // cells.
  ASSERT_GT(last, 1);

  // No chosen cell: nothing narrows the page, which keeps all its objects.
  EXPECT_TRUE(table.GetSelectedObjects().isEmpty());
  QList<oAny*> listed;
  for (int row = 0; row < 3; ++row)
    listed << table.GetModel()->GetObject(row);
  EXPECT_EQ(listed, t.Elements()) << "the rows follow the page's objects";

  // The objects come back in the order their rows were first chosen, not in row order: choosing
  // row 2 and then row 0 gives 2, 0. In the third case row 0 is met twice and still gives its
  // object once.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> cells; // model row and column; column -1 is the whole row
    std::vector<int> rows;                  // the rows whose objects come back
  } cases[] = {
      {"a whole row", {{1, -1}}, {1}},
      {"two cells of one row", {{2, 1}, {2, last}}, {2}},
      {"cells of two rows", {{0, 0}, {2, last}, {0, last}}, {0, 2}},
      {"two whole rows", {{2, -1}, {0, -1}}, {2, 0}},
  };
  for (const auto& c : cases) {
    QItemSelectionModel* selection = table.GetView()->selectionModel();
    selection->clearSelection();
    // The spy starts after the selection has been cleared, so the signal for the clearing does not
    // count.
    QSignalSpy changed(&table, &cSelectedObjectsWidget::SelectionChanged);
    for (const auto& cell : c.cells) {
      // Column -1 takes the whole row through the Rows flag. Select adds to what is chosen
      // already, so the cells of a case build up.
      if (cell.second < 0)
        selection->select(t.Cell(cell.first, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
      else
        selection->select(t.Cell(cell.first, cell.second), QItemSelectionModel::Select);
    }
    QList<oAny*> expected;
    for (int row : c.rows)
      expected << table.GetModel()->GetObject(row);
    EXPECT_EQ(table.GetSelectedObjects(), expected) << c.what;
    // Each select call reports once, whether it adds a cell or a row: the third case has three
    // calls and three signals but only two objects.
    EXPECT_EQ(changed.count(), int(c.cells.size())) << c.what;
  }
}

TEST(SelectedObjectsTable, OnOffColumnsAreCentredCheckBoxesOnTheHighlightOfChosenRows)
{
  tObjectsTable t;
  // E2 and E3 are locked and E1 is not, which gives rows 1 and 2 a tick and row 0 an empty box.
  // The via added as row 3 is there for the stop column.
  ASSERT_TRUE(t.board.Element("E2")->SetLocked(true));
  ASSERT_TRUE(t.board.Element("E3")->SetLocked(true));
  QList<oAny*> objects = t.Elements();
  objects << t.board.Via();
  t.Show(objects);
  cSelectedObjectsWidget& table = *t.table;
  const int lock = t.ColumnOf(pkLocked);
  const int stop = t.ColumnOf(pkStop);
  ASSERT_GT(lock, 0);
  ASSERT_GT(stop, 0);
  table.GetView()->selectionModel()->select(t.Cell(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QApplication::processEvents();
  // The whole widget, as the window shows it: the viewport lies below the header there.
  const QImage picture = SaveScreenshot(&table, QStringLiteral("selectedobjectswidget_checkboxes"));
  QWidget* viewport = table.GetView()->viewport();
  // The view gives cell rectangles relative to its viewport, but the picture shows the whole
  // widget with the header above. Without the mapping the pixels would be read too high up.
  const auto cellRect = [&](int row, int column) {
    const QRect inView = table.GetView()->visualRect(t.Cell(row, column));
    return QRect(viewport->mapTo(&table, inView.topLeft()), inView.size());
  };
  const QColor highlight = table.GetView()->palette().color(QPalette::Active, QPalette::Highlight);

  const struct {
    int row, column;
    bool on, chosen;
  } cells[] = {
      {0, lock, false, false}, {1, lock, true, true}, {2, lock, true, false}, {3, stop, false, false},
  };
  QImage unticked;
  QImage ticked;
  for (const auto& c : cells) {
    const QRect cell = cellRect(c.row, c.column);
    ASSERT_TRUE(picture.rect().contains(cell)) << c.row << " " << c.column;
    EXPECT_EQ(t.Cell(c.row, c.column).data(Qt::CheckStateRole).toInt(), c.on ? Qt::Checked : Qt::Unchecked)
        << c.row;
    const QRect ink = InkBox(picture, cell);
    ASSERT_FALSE(ink.isEmpty()) << "a box is painted in row " << c.row;
    // The free space on both sides of the ink may differ by one pixel, as an odd remainder cannot
    // be split evenly. In a cell 70 wide, ink from 28 to 41 leaves 28 on the left and 70 - 1 - 41
    // = 28 on the right.
    EXPECT_LE(std::abs(ink.left() - (cell.width() - 1 - ink.right())), 1) << "centred across, row " << c.row;
    EXPECT_LE(std::abs(ink.top() - (cell.height() - 1 - ink.bottom())), 1) << "centred down, row " << c.row;
    // The pixel beside the corner must have the highlight colour in the chosen row and must not
    // have it in the others.
    EXPECT_EQ(QColor(picture.pixel(cell.left() + 1, cell.top() + 1)) == highlight, c.chosen) << c.row;
    // Rows 0 and 2 share their alternating background, so their cells compare whole.
    if (c.row == 0)
      unticked = picture.copy(cell);
    if (c.row == 2)
      ticked = picture.copy(cell);
    // Every cell of the chosen row carries the highlight, the box's cell among them.
    if (c.chosen)
      EXPECT_EQ(QColor(picture.pixel(cell.right() - 1, cell.bottom() - 1)), highlight);
  }
  ASSERT_FALSE(unticked.isNull());
  ASSERT_FALSE(ticked.isNull());
  EXPECT_NE(ticked, unticked) << "a ticked box looks different from an empty one";

  // A column of text keeps the plain painting: its text is not centred as a box would be.
  const QRect nameCell = cellRect(0, 1);
  const QRect nameInk = InkBox(picture, nameCell);
  ASSERT_FALSE(nameInk.isEmpty());
  // Text starts near the left edge, so less space is free on that side than on the right.
  EXPECT_LT(nameInk.left(), nameCell.width() - 1 - nameInk.right());
}

TEST(SelectedObjectsTable, TheSortColumnAndOrderCarryOverToTheNextTable)
{
  tObjectsTable t;
  // The rest of the page's choices go on untouched by a sort.
  cInspectorViewState opened;
  // Both choices are set to something particular before the page is built, so a sort that reset
  // the rest of the state would be noticed.
  opened.shownTypes = cLayerSet{otDevice, otVia};
  opened.SetFolded(cInspectorViewState::sectionQuickActions, true);
  t.Show(t.Elements(), opened);
  QSignalSpy stateChanged(t.page.get(), &cInspector::StateChanged);
  t.ClickHeader(1);
  // The second click on the same section turns the order round, which leaves the column sorted
  // descending.
  t.ClickHeader(1);
  EXPECT_EQ(t.table->GetProxy()->sortColumn(), 1);
  EXPECT_EQ(t.table->GetProxy()->sortOrder(), Qt::DescendingOrder);
  const QList<oAny*> descending{t.board.Element("E3"), t.board.Element("E2"), t.board.Element("E1")};
  EXPECT_EQ(t.ShownOrder(), descending);
  EXPECT_EQ(t.page->GetViewState().sortColumn, 1);
  EXPECT_EQ(t.page->GetViewState().sortOrder, int(Qt::DescendingOrder));
  // A rebuild would replace the table while the user is sorting it, so the new sort goes into the
  // page's state without this signal.
  EXPECT_EQ(stateChanged.count(), 0) << "the page must not rebuild for a sort";
  EXPECT_EQ(t.page->GetViewState().shownTypes, opened.shownTypes);
  EXPECT_TRUE(t.page->GetViewState().IsFolded(cInspectorViewState::sectionQuickActions));

  // Other objects chosen in the drawing: the page that follows takes the state.
  const cInspectorViewState state = t.page->GetViewState();
  // The state was copied out first, because Show destroys the page it came from. With E2 gone, the
  // descending order has to give E3 before E1.
  t.Show({t.board.Element("E1"), t.board.Element("E3")}, state);
  EXPECT_EQ(t.table->GetProxy()->sortColumn(), 1);
  EXPECT_EQ(t.table->GetProxy()->sortOrder(), Qt::DescendingOrder);
  // The arrow in the header is checked apart from the proxy's sort, as the two are separate in Qt.
  EXPECT_EQ(t.table->GetView()->header()->sortIndicatorSection(), 1);
  const QList<oAny*> reselected{t.board.Element("E3"), t.board.Element("E1")};
  EXPECT_EQ(t.ShownOrder(), reselected);
}

TEST(SelectedObjectsTable, NeitherDataNorADoubleClickChangesAnObject)
{
  tObjectsTable t;
  t.Show({t.board.Wire(), t.board.Via()});
  cSelectedObjectsWidget& table = *t.table;
  const QString before = t.board.Xml();
  const int name = 1;
  const QModelIndex cell = table.GetModel()->index(0, name);
  const QVariant shown = cell.data();
  EXPECT_FALSE(table.GetModel()->setData(cell, QStringLiteral("OTHER")));
  EXPECT_FALSE(table.GetModel()->flags(cell) & Qt::ItemIsEditable);
  EXPECT_EQ(cell.data(), shown);

  const QModelIndex viewCell = t.Cell(0, name);
  QWidget* viewport = table.GetView()->viewport();
  const QPoint centre = table.GetView()->visualRect(viewCell).center();
  // An editor inside a cell would be a new child of the viewport, and a dialog a new top-level
  // window, so both are counted before the double click and F2.
  const int windows = QApplication::topLevelWidgets().size();
  const int children = viewport->findChildren<QWidget*>().size();
  QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, centre);
  QTest::keyClick(table.GetView(), Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "no editor opens";
  EXPECT_EQ(viewport->findChildren<QWidget*>().size(), children) << "no editor opens";
  EXPECT_EQ(table.GetView()->indexWidget(viewCell), nullptr);
  EXPECT_EQ(t.board.Xml(), before);
  // Besides the unchanged text, no undo step may have been made.
  EXPECT_EQ(t.board.Log().GetStepCount(), 0);
}

TEST(SelectedObjectsTable, TheModelIsFlatAndReportsARowOutsideItsItems)
{
  tObjectsTable t;
  t.Show({t.board.Wire(), t.board.Via()});
  cSelectedItemsTableModel& model = *t.table->GetModel();
  const int columns = model.GetTable().GetColumnCount() + 1;
  EXPECT_EQ(model.columnCount(), columns) << "the object column comes first";
  EXPECT_EQ(model.rowCount(), 2);
  const QModelIndex first = model.index(0, 0);
  ASSERT_TRUE(first.isValid());
  // A valid index used as parent must have no rows or columns; otherwise a tree view would offer
  // to open the row.
  EXPECT_EQ(model.rowCount(first), 0);
  EXPECT_EQ(model.columnCount(first), 0);
  EXPECT_FALSE(model.index(0, 0, first).isValid());
  EXPECT_FALSE(model.index(2, 0).isValid());
  EXPECT_FALSE(model.index(0, columns).isValid());
  EXPECT_FALSE(model.index(-1, 0).isValid());
  EXPECT_FALSE(model.parent(first).isValid());
  EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
  EXPECT_TRUE(model.flags(first) & Qt::ItemIsSelectable);
  EXPECT_TRUE(model.flags(first) & Qt::ItemIsEnabled);
  EXPECT_FALSE(model.flags(first) & Qt::ItemIsEditable);

  // The invalid indexes asked for above must not have raised a message. The one counted further
  // down then belongs to GetObject(2), the first row past the two items.
  EXPECT_TRUE(t.answers.Messages().isEmpty());
  EXPECT_EQ(model.GetObject(1), t.board.Via());
  EXPECT_EQ(model.GetObject(2), nullptr);
  ASSERT_EQ(t.answers.Messages().size(), 1);
  EXPECT_TRUE(t.answers.Messages()[0].text.contains(QStringLiteral("File: ../../src/UI/Inspector/selectedobjectswidget.cpp")))
      << t.answers.Messages()[0].text.toStdString();
  EXPECT_EQ(model.GetObject(-1), nullptr);
}

TEST(SelectedObjectsTable, ARefreshKeepsTheRowsUnlessTheColumnsChange)
{
  tObjectsTable t;
  oWire* wire = t.board.Wire();
  t.Show({wire, t.board.Via()});
  cSelectedObjectsWidget& table = *t.table;
  QItemSelectionModel* selection = table.GetView()->selectionModel();
  selection->select(t.Cell(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The spy starts after the row is chosen. A reset drops the selection of a view, so a plain
  // change of value has to get by without one.
  QSignalSpy resets(table.GetModel(), &QAbstractItemModel::modelReset);
  const int widthColumn = t.ColumnOf(pkWidth);
  ASSERT_GT(widthColumn, 0);
  // The value is copied, not the index, because the index would show the new width after the
  // refresh.
  const QVariant oldWidth = t.Cell(0, widthColumn).data();

  wire->ChangeWidth(wire->width * 2);
  table.Refresh();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_NE(t.Cell(0, widthColumn).data(), oldWidth) << "the new value shows";
  EXPECT_EQ(table.GetSelectedObjects(), QList<oAny*>{wire}) << "the chosen row stays";

  // An arc has a radius and no direction: the view has to learn other columns.
  const QVector<int> before = table.GetModel()->GetTable().GetColumns();
  ASSERT_EQ(t.ColumnOf(pkRadius), -1);
  wire->SetWithCurve(wire->x1, wire->y1, wire->x2, wire->y2, wire->width, wire->layer, wire->style, 90, true);
  table.Refresh();
  // The columns differ now, so one reset is expected, and the header has to have as many sections
  // as the model has columns afterwards.
  EXPECT_EQ(resets.count(), 1);
  EXPECT_GT(t.ColumnOf(pkRadius), 0);
  EXPECT_EQ(table.GetView()->header()->count(), table.GetModel()->columnCount());
  EXPECT_NE(table.GetModel()->GetTable().GetColumns(), before);
}
