/*
 * Paints a grid of SVG icons with their names in an off-screen widget and hands it to
 * SaveScreenshot, and renders single SVG files into images. The widget fixes its size from the
 * number of keys when it is built, and painting then places each key by its index alone.
 */
#include "icon_sheet.h"

#include "screenshot.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QSvgRenderer>
#include <QWidget>

#include <utility>

namespace IconSheetSupport {
class cContactSheet : public QWidget {
public:
  cContactSheet(QString folder, QStringList keys) : folder(std::move(folder)), keys(std::move(keys))
  {
    using L = cIconSheetLayout;
    // Rounds up, so a part-filled last row still counts: 13 keys give (13 + 11) / 12 = 2 rows. The
    // member is read through this-> because the parameter of the same name has been moved from.
    const int rows = (this->keys.size() + L::columns - 1) / L::columns;
    setFixedSize(L::columns * L::cellWidth, rows * L::cellHeight);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    using L = cIconSheetLayout;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    for (int i = 0; i < keys.size(); ++i) {
      // Key 13, for instance, lands in column 1 of row 1, at x 150 and y 52.
      const QRect cell((i % L::columns) * L::cellWidth, (i / L::columns) * L::cellHeight, L::cellWidth,
                       L::cellHeight);
      const QString file = folder + keys[i] + QStringLiteral(".svg");
      if (QFileInfo::exists(file)) {
        const QPixmap picture = QIcon(file).pixmap(QSize(L::iconSize, L::iconSize));
        painter.drawPixmap(cell.center().x() - L::iconSize / 2, cell.top() + L::iconTop, picture);
      }
      // The name starts 30 pixels below the cell's top; longer names lose their middle, keeping
      // both ends readable.
      const QRect label(cell.left() + 2, cell.top() + L::iconTop + L::iconSize + 2, cell.width() - 4,
                        metrics.height());
      painter.setPen(QColor(0x20, 0x20, 0x20));
      painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                       metrics.elidedText(keys[i], Qt::ElideMiddle, label.width()));
    }
  }

private:
  QString folder;
  QStringList keys;
};
}  // namespace IconSheetSupport

QImage SaveIconContactSheet(const QString& iconFolder, const QStringList& keys, const QString& name)
{
  IconSheetSupport::cContactSheet sheet(iconFolder, keys);
  return SaveScreenshot(&sheet, name);
}

QImage RenderSvgFile(const QString& path, int size)
{
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, which would show wherever the SVG paints nothing.
  image.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}
