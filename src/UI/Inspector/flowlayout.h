// A layout that places its widgets left to right in their preferred sizes and starts a
// new row when the next one would cross the right edge, like words in a paragraph. Its
// height follows from its width, so a narrow panel grows taller instead of wider.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStyle>

class QLayoutItem;
class QWidget;

class cFlowLayout : public QLayout
{
public:
  // A margin of -1 leaves Qt's default margins; a negative spacing is derived from the
  // parent (GetSmartSpacing) and, failing that, from the items' style.
  explicit cFlowLayout(int margin = -1, int horizontalSpacing = -1, int verticalSpacing = -1);
  cFlowLayout(QWidget* parent, int margin = -1, int horizontalSpacing = -1, int verticalSpacing = -1);
  ~cFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  // The item leaves the layout and belongs to the caller.
  QLayoutItem* takeAt(int index) override;
  int count() const override;

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  void setGeometry(const QRect& rect) override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

  int GetHorizontalSpacing() const;
  int GetVerticalSpacing() const;

private:
  // Lays the items out in the rectangle, or only measures when placing is false; the
  // height the items need, margins included.
  int DoLayout(const QRect& rect, bool placing) const;
  int GetSmartSpacing(QStyle::PixelMetric metric) const;

  QList<QLayoutItem*> m_items;
  int m_horizontalSpacing;
  int m_verticalSpacing;
};
