// The selection filter's list: a press outside every item keeps the selection.
#include "UI/Inspector/selectionfilterlistview.h"
#include "model/objecttypes.h"

#include "screenshot.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStandardItem>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

void Press(QWidget* target, const QPoint& position)
{
  QMouseEvent press(QEvent::MouseButtonPress, position, target->mapToGlobal(position), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, position, target->mapToGlobal(position), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

} // namespace

TEST(SelectionFilterListView, APressBelowTheLastRowKeepsTheSelection)
{
  QStandardItemModel model;
  for (int type : {otWire, otVia, otSmd, otText, otPolygon})
    model.appendRow(new QStandardItem(GetObjectTypeIcon(type), GetObjectTypeName(type)));
  cSelectionFilterListView view(nullptr);
  view.setModel(&model);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.resize(180, 200);
  view.show();
  QApplication::processEvents();
  view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
  view.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select);
  view.selectionModel()->setCurrentIndex(model.index(3, 0), QItemSelectionModel::NoUpdate);
  const QRect last = view.visualRect(model.index(4, 0));
  const QPoint below(last.center().x(), last.bottom() + 20);
  ASSERT_LT(below.y(), view.viewport()->height());
  ASSERT_FALSE(view.indexAt(below).isValid());

  Press(view.viewport(), below);
  const QModelIndexList selected = view.selectionModel()->selectedIndexes();
  EXPECT_EQ(selected.size(), 2);
  EXPECT_TRUE(view.selectionModel()->isSelected(model.index(1, 0)));
  EXPECT_TRUE(view.selectionModel()->isSelected(model.index(3, 0)));
  EXPECT_EQ(view.currentIndex(), model.index(3, 0));
  const QImage shot = SaveScreenshot(&view, QStringLiteral("selectionfilterlistview_after_press_below"));
  EXPECT_FALSE(shot.isNull());

  // A press on an item still reaches the list: it selects that item alone.
  Press(view.viewport(), view.visualRect(model.index(0, 0)).center());
  EXPECT_TRUE(view.selectionModel()->isSelected(model.index(0, 0)));
  EXPECT_FALSE(view.selectionModel()->isSelected(model.index(3, 0)));
  EXPECT_EQ(view.currentIndex(), model.index(0, 0));
}
