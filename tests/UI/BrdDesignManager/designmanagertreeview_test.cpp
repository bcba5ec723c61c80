// The design manager's tree view: one delegate per column as the header names it, and
// the document's grid handed to the length delegates.
#include "UI/BrdDesignManager/designmanagertreeview.h"

#include "UI/Inspector/griddelegates.h"
#include "UI/decorationitemdelegate.h"
#include "dialogs/widgets/contextmenuheaderview.h"

#include "manager_board.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStandardItemModel>

namespace {

// Columns whose headers name the given delegate kinds (an invalid value names none).
void SetKinds(QStandardItemModel& model, const std::vector<QVariant>& kinds)
{
  // The count comes first because QStandardItemModel refuses header data for a section it does not
  // have yet.
  model.setColumnCount(int(kinds.size()));
  for (int column = 0; column < int(kinds.size()); ++column)
    if (kinds[column].isValid())
      model.setHeaderData(column, Qt::Horizontal, kinds[column], UserRole::DelegateTypeRole);
}

}  // namespace

TEST(DesignManagerTreeView, EachColumnGetsTheDelegateItsHeaderNames)
{
  DesignManagerTreeView view;
  EXPECT_TRUE(qobject_cast<ContextMenuHeaderView*>(view.header()));
  EXPECT_EQ(view.header()->sortIndicatorSection(), 0);
  EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_FALSE(view.testAttribute(Qt::WA_MacShowFocusRect));

  // No header of this model names a kind, so its four columns stay with the view's general
  // delegate, which itemDelegateForColumn reports as null.
  QStandardItemModel plain(2, 4);
  view.setModel(&plain);
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(view.itemDelegateForColumn(column), nullptr) << column;

  QStandardItemModel kinds;
  // The kind may arrive as the enum, an int or a numeric string: "3" in column 4 must give the
  // size delegate. Text that is no number, the unknown 99 and the missing value in columns 5 to 7
  // give no delegate, just like None in column 1.
  SetKinds(kinds, {QVariant::fromValue(DelegateType::Decoration), int(DelegateType::None),
                   QVariant::fromValue(DelegateType::Coordinate), int(DelegateType::Rotation),
                   QStringLiteral("3"), QStringLiteral("size"), 99, QVariant()});
  view.setModel(&kinds);
  EXPECT_TRUE(qobject_cast<cDecorationItemDelegate*>(view.itemDelegateForColumn(0)));
  EXPECT_EQ(view.itemDelegateForColumn(1), nullptr);
  auto* places = qobject_cast<ObjectPlacementDelegate*>(view.itemDelegateForColumn(2));
  auto* angles = qobject_cast<ObjectPlacementDelegate*>(view.itemDelegateForColumn(3));
  ASSERT_TRUE(places && angles);
  // Both kinds use one class but need an object each: the mode sits in the delegate, so a shared
  // one could not show positions and angles in their own ways.
  EXPECT_NE(places, angles);
  EXPECT_EQ(places->GetMode(), ObjectPlacementDelegate::Coordinate);
  EXPECT_EQ(angles->GetMode(), ObjectPlacementDelegate::Rotation);
  EXPECT_TRUE(qobject_cast<ObjectSizeDelegate*>(view.itemDelegateForColumn(4)));
  for (int column : {5, 6, 7})
    EXPECT_EQ(view.itemDelegateForColumn(column), nullptr) << column;

  // Another model: its own header decides, whatever the previous one had there.
  QStandardItemModel other;
  // Columns 0 and 2 change their kind, and 1 stays without one. Column 3 had the rotation delegate
  // but does not exist in this three-column model, so it must be cleared too.
  SetKinds(other, {int(DelegateType::GridUnits), QVariant(), int(DelegateType::Decoration)});
  view.setModel(&other);
  EXPECT_TRUE(qobject_cast<GridUnitsDelegate*>(view.itemDelegateForColumn(0)));
  EXPECT_EQ(view.itemDelegateForColumn(1), nullptr);
  EXPECT_TRUE(qobject_cast<cDecorationItemDelegate*>(view.itemDelegateForColumn(2)));
  EXPECT_EQ(view.itemDelegateForColumn(3), nullptr);
  // A column the model names later follows too.
  other.setHeaderData(1, Qt::Horizontal, int(DelegateType::ObjectSize), UserRole::DelegateTypeRole);
  // setModel is not called again here, so the view has to react to the header change itself.
  EXPECT_TRUE(qobject_cast<ObjectSizeDelegate*>(view.itemDelegateForColumn(1)));
  view.setModel(nullptr);
  EXPECT_EQ(view.model(), nullptr);
}

TEST(DesignManagerTreeView, TheDocumentsGridReachesEveryLengthDelegate)
{
  // Declared before the view, so it is destroyed after it and the grid outlives the view it was
  // handed to.
  ManagerBoard::tBoard b;
  ASSERT_TRUE(b.board);
  DesignManagerTreeView view;
  const std::vector<DelegateType::Type> lengths{DelegateType::GridUnits, DelegateType::ObjectSize,
                                                DelegateType::Coordinate, DelegateType::Rotation};
  view.SetDocument(b.drawing.get());
  for (DelegateType::Type type : lengths) {
    auto* delegate = qobject_cast<AbstractGridDelegate*>(view.DelegateFor(type));
    ASSERT_TRUE(delegate) << type;
    // Comparing addresses shows that the delegate refers to the drawing's own grid and not to a
    // copy.
    EXPECT_EQ(delegate->GetGrid(), &b.drawing->GetGrid()) << type;
  }
  EXPECT_FALSE(qobject_cast<AbstractGridDelegate*>(view.DelegateFor(DelegateType::Decoration)));
  EXPECT_EQ(view.DelegateFor(DelegateType::None), nullptr);
  const QVariant via = KelvoBaseModelClass::ObjectValue(b.Via());
  auto* sizes = qobject_cast<ObjectSizeDelegate*>(view.DelegateFor(DelegateType::ObjectSize));
  EXPECT_EQ(sizes->displayText(via, QLocale()), QStringLiteral("R[auto]:0.800"));

  view.SetDocument(nullptr);
  // The cast result is used unchecked because the first loop has already asserted a grid delegate
  // for these four kinds.
  for (DelegateType::Type type : lengths)
    EXPECT_EQ(qobject_cast<AbstractGridDelegate*>(view.DelegateFor(type))->GetGrid(), nullptr) << type;
  // The pointer was fetched before the document was taken away, so the delegate must survive
  // SetDocument. Without a grid the length 0.800 cannot be written and just the prefix is left.
  EXPECT_EQ(sizes->displayText(via, QLocale()), QStringLiteral("R[auto]:"));
  auto* places = qobject_cast<ObjectPlacementDelegate*>(view.DelegateFor(DelegateType::Coordinate));
  EXPECT_EQ(places->displayText(via, QLocale()), QStringLiteral("( )"));
}
