// The decoration delegate: an item's icon or pixmap drawn centred in its cell at the
// decoration size, its aspect kept and its device pixel ratio honoured.
#include "UI/decorationitemdelegate.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

QPixmap Solid(int width, int height, qreal ratio = 1)
{
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::red);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

// The bounding box of the red pixels of a cell painted by the delegate.
QRect PaintedDecoration(const QVariant& decoration, const QRect& cell, const QSize& decorationSize)
{
  QStandardItemModel model;
  auto* item = new QStandardItem;
  item->setData(decoration, Qt::DecorationRole);
  model.appendRow(item);
  cDecorationItemDelegate delegate(nullptr);
  QStyleOptionViewItem option;
  option.rect = cell;
  option.decorationSize = decorationSize;
  option.state = QStyle::State_Enabled;
  QImage image(cell.right() + 10, cell.bottom() + 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
  }
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(Qt::red))
        box |= QRect(x, y, 1, 1);
  return box;
}

} // namespace

TEST(DecorationItemDelegate, DrawsTheDecorationCentredAtItsSize)
{
  const QRect cell(0, 0, 200, 20); // centre (99, 9)
  const struct {
    const char* what;
    QVariant decoration;
    QSize decorationSize;
    QRect expected;
  } cases[] = {
    {"an icon in a wide cell", QIcon(Solid(16, 16)), {16, 16}, {91, 1, 16, 16}},
    {"an icon larger than the decoration size", QIcon(Solid(48, 48)), {16, 16}, {91, 1, 16, 16}},
    {"a wide pixmap scaled with its aspect kept", Solid(64, 32), {16, 16}, {91, 5, 16, 8}},
    {"a pixmap of device pixel ratio 2", Solid(32, 32, 2), {32, 32}, {91, 1, 16, 16}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PaintedDecoration(c.decoration, cell, c.decorationSize), c.expected) << c.what;
}

TEST(DecorationItemDelegate, WithoutADecorationNothingIsDrawnInItsPlace)
{
  EXPECT_TRUE(PaintedDecoration(QVariant(), QRect(0, 0, 100, 20), {16, 16}).isNull());
  // A value that is neither an icon nor a pixmap gives no picture either.
  EXPECT_TRUE(PaintedDecoration(QVariant(QStringLiteral("text")), QRect(0, 0, 100, 20), {16, 16}).isNull());
}
