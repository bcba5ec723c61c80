// The list of what a filter finds: rows, the columns of their properties, duplicates,
// clearing and circular references.
#include "filter_fixture.h"

#include "UI/Common/filterresultsitemmodel.h"
#include "UI/Inspector/allobjectpropertiestable.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/userrole.h"
#include "model/o_drawin.h"
#include "model/objecttypes.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include <QIcon>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

using namespace FilterFixture;
using ManagerBoard::tBoard;

namespace ResultsModelTest {

// The display texts of the header in column order. A model without columns gives an empty list.
QStringList Headers(const QAbstractItemModel& model)
{
  QStringList headers;
  for (int column = 0; column < model.columnCount(); ++column)
    headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  return headers;
}

// Repeats fall together in the set: two vias would give the same result as one, so a caller has to
// check the row count as well. Every row must carry an object in column 0, because the type is
// read straight from the pointer.
QSet<int> RowTypes(const QAbstractItemModel& model)
{
  QSet<int> types;
  for (int row = 0; row < model.rowCount(); ++row)
    types << AnyObjectFromVariant(model.index(row, 0).data(UserRole::AnyObjectRole))->GetTypeId();
  return types;
}

// On the fixture's board this finds exactly three objects: a via, a text and a wire. The signal
// test is bound to the wire term alone by its brackets, so it does not narrow the other two.
const QString WireViaText = QStringLiteral(
    "(ObjectType = Via) OR (ObjectType = Text) OR ((ObjectType = Wire) AND (OnSignal S1))");

}  // namespace ResultsModelTest

using namespace ResultsModelTest;

TEST(FilterResultsItemModel, AWireAViaAndATextAreThreeRowsUnderTheUnionOfTheirColumns)
{
  tBoard b;
  FilterResultsItemModel model(b.drawing.get());
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  model.SetExpression(WireViaText);
  // The spies start after SetExpression, so they count what RunFilter itself does. Rows and
  // columns arrive together in a single reset, with no rowsInserted beside it.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  model.RunFilter();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(inserted.count(), 0);
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(RowTypes(model), QSet<int>({otWire, otVia, otText}));

  // The columns of each object on its own are all there, after the type.
  const QStringList headers = Headers(model);
  ASSERT_FALSE(headers.isEmpty());
  EXPECT_EQ(headers.first(), QStringLiteral("Type"));
  // A property that several of the types have must share one column: a header that came twice
  // would make the set smaller than the list.
  EXPECT_EQ(headers.size(), headers.toSet().size());
  for (int row = 0; row < model.rowCount(); ++row) {
    oAny* object = AnyObjectFromVariant(model.index(row, 0).data(UserRole::AnyObjectRole));
    cAllObjectPropertiesTable own;
    own.SetDrawing(b.drawing.get());
    own.SetObjects(QList<oAny*>{object});
    // Column 0 of the object's own table is left out, and the upper bound is inclusive: with a
    // count of 5 the headers 1 to 5 are read.
    for (int column = 1; column <= own.GetColumnCount(); ++column)
      EXPECT_TRUE(headers.contains(own.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()))
          << object->GetTypeName().toStdString() << " "
          << own.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
  }
  // Named outright, because the loop above would also pass if an object's own table had no
  // columns.
  EXPECT_TRUE(headers.contains(QStringLiteral("Width")));
  EXPECT_TRUE(headers.contains(QStringLiteral("Drill")));

  // Column 0: the icon with the type name as tip and sort text, no text of its own.
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex cell = model.index(row, 0);
    const QString type = GetObjectTypeName(AnyObjectFromVariant(cell.data(UserRole::AnyObjectRole))->GetTypeId());
    EXPECT_TRUE(cell.data(Qt::DisplayRole).toString().isEmpty());
    EXPECT_FALSE(cell.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), type);
    EXPECT_EQ(cell.data(UserRole::SortRole).toString(), type);
  }
  // The header's SortRole holds the number of another role, the one to sort that column by. Column
  // 0 has an empty display text, so it sorts by its tip; column 1 sorts by what it shows.
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, UserRole::SortRole).toInt(), int(Qt::ToolTipRole));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AlwaysShow));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AlwaysShow));
  if (model.columnCount() > 2)
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::Hideable));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, UserRole::SortRole).toInt(), int(Qt::DisplayRole));
}

TEST(FilterResultsItemModel, NothingFoundLeavesNeitherRowsNorColumns)
{
  tBoard b;
  FilterResultsItemModel model(b.drawing.get());
  model.SetExpression(WireViaText);
  model.RunFilter();
  // Proves that the first run filled the model, so the zeros below come from the second run. Even
  // the type column goes when nothing is found.
  ASSERT_GT(model.columnCount(), 1);
  model.SetExpression(QStringLiteral("(Name = NOTHERE)"));
  model.RunFilter();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

TEST(FilterResultsItemModel, AnObjectReportedTwiceIsOneRowUnderItsLastHolder)
{
  tBoard b;
  FilterResultsItemModel model(b.drawing.get());
  oAny* via = FindAll(b.board, [](oAny* o) { return o->GetTypeId() == otVia; }).at(0);
  oAny* wire = FindAll(b.board, [](oAny* o) { return o->GetTypeId() == otWire; }).at(0);
  oAny* signal = via->Parent();
  // Four entries make two rows. The wire comes first without a holder and then under the signal,
  // and the later entry wins; the via keeps its null holder; the entry without an object gives no
  // row.
  model.TakeResults({{wire, nullptr}, {via, nullptr}, {wire, signal}, {nullptr, signal}});
  ASSERT_EQ(model.rowCount(), 2);
  for (int row = 0; row < 2; ++row) {
    const QModelIndex cell = model.index(row, 0);
    oAny* object = AnyObjectFromVariant(cell.data(UserRole::AnyObjectRole));
    // The expected holder is chosen by the object, not by the row number, so the order of the rows
    // is left open.
    EXPECT_EQ(AnyObjectFromVariant(cell.data(UserRole::ParentObjectRole)), object == wire ? signal : nullptr);
  }
}

TEST(FilterResultsItemModel, ClearingRunsNoneAndKeepsTheGivenExpression)
{
  tBoard b;
  FilterResultsItemModel model(b.drawing.get());
  model.SetExpression(WireViaText);
  model.RunFilter();
  ASSERT_EQ(model.rowCount(), 3);
  model.ClearResults();
  // Two expressions are in play: the working filter is switched to None, while the model still
  // returns the one it was given.
  EXPECT_EQ(model.GetWorkingFilter().GetExpression(), QStringLiteral("None"));
  EXPECT_EQ(model.GetExpression(), WireViaText);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  // Every edit step clears again: cleared results are left alone, and results that came
  // back meanwhile are cleared.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  model.ClearResults();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(model.rowCount(), 0);
  // The expression is the same as before the clearing, yet the run must bring all three rows back.
  model.SetExpression(WireViaText);
  model.RunFilter();
  ASSERT_EQ(model.rowCount(), 3);
  model.ClearResults();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

TEST(FilterResultsItemModel, ACircularReferenceKeepsThePreviousRows)
{
  tBoard b;
  FilterResultsItemModel model(b.drawing.get());
  // The model's own name is what makes the later (InFilter ME) refer to itself.
  model.SetFilterName(QStringLiteral("ME"));
  model.SetExpression(WireViaText);
  model.RunFilter();
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_FALSE(model.IsCircular());
  model.SetExpression(QStringLiteral("(InFilter ME)"));
  model.RunFilter();
  EXPECT_TRUE(model.IsCircular());
  EXPECT_EQ(model.rowCount(), 3);
  // A run without the reference is itself again.
  model.SetExpression(QStringLiteral("(ObjectType = Via)"));
  model.RunFilter();
  EXPECT_FALSE(model.IsCircular());
  EXPECT_EQ(model.rowCount(), 1);
}

TEST(FilterResultsItemModel, ANewDocumentForgetsTheResultsButKeepsTheRowsUntilTheNextRun)
{
  // Both boards are declared before the model and so outlive it, which matters while old rows stay
  // listed after the change of document.
  tBoard first, second;
  FilterResultsItemModel model(first.drawing.get());
  model.SetExpression(QStringLiteral("(ObjectType = Via)"));
  model.RunFilter();
  ASSERT_EQ(model.rowCount(), 1);
  model.SetDocument(second.drawing.get());
  EXPECT_TRUE(model.GetResultMap().isEmpty());
  EXPECT_EQ(model.rowCount(), 1);
  model.RunFilter();
  ASSERT_EQ(model.rowCount(), 1);
  oAny* via = AnyObjectFromVariant(model.index(0, 0).data(UserRole::AnyObjectRole));
  // Each board gives one via, so the row count is 1 before and after the run; the owning drawing
  // is what tells the new row from the old one.
  EXPECT_EQ(via->GetOwnerDrawing(), second.drawing.get());
}
