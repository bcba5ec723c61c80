/*
 * Arranges items from left to right and starts a new row when the next one no longer fits, so the
 * height depends on the width. One routine does the arithmetic both for measuring and for placing,
 * which keeps the announced height and the real rows in agreement. Spacings not given as zero or
 * more are looked up in the parent widget's style or the enclosing layout each time.
 */
#include "UI/Inspector/flowlayout.h"

#include <QLayoutItem>
#include <QMargins>
#include <QPoint>
#include <QSizePolicy>
#include <QWidget>

#include <algorithm>
#include <vector>

cFlowLayout::cFlowLayout(int margin, int horizontalSpacing, int verticalSpacing)
  : m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
  setContentsMargins(margin, margin, margin, margin);
}

cFlowLayout::cFlowLayout(QWidget* parent, int margin, int horizontalSpacing, int verticalSpacing)
  : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
  setContentsMargins(margin, margin, margin, margin);
}

cFlowLayout::~cFlowLayout()
{
  // Taking from an empty list gives null, which ends the loop. The items belong to the layout;
  // their widgets do not go with them.
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

void cFlowLayout::addItem(QLayoutItem* item)
{
  m_items.append(item);
}

int cFlowLayout::count() const
{
  return m_items.size();
}

QLayoutItem* cFlowLayout::itemAt(int index) const
{
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* cFlowLayout::takeAt(int index)
{
  // The caller owns the item from here on. An index out of range gives null, which loops over a
  // layout rely on to stop.
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations cFlowLayout::expandingDirections() const
{
  return Qt::Horizontal;
}

bool cFlowLayout::hasHeightForWidth() const
{
  return true;
}

int cFlowLayout::heightForWidth(int width) const
{
  // The height of the rectangle is left at 0 because only its width decides where rows break.
  return DoLayout(QRect(0, 0, width, 0), false);
}

void cFlowLayout::setGeometry(const QRect& rect)
{
  QLayout::setGeometry(rect);
  DoLayout(rect, true);
}

QSize cFlowLayout::sizeHint() const
{
  return minimumSize();
}

QSize cFlowLayout::minimumSize() const
{
  QSize size(0, 0);
  // Room for the widest and the tallest single item, not for all of them: items of 40x20 and 60x15
  // with an edge of 9 give 78x38.
  for (const QLayoutItem* item : m_items)
    size = size.expandedTo(item->minimumSize());
  const int edge = margin();
  return size + QSize(2 * edge, 2 * edge);
}

int cFlowLayout::GetHorizontalSpacing() const
{
  // Zero is a real spacing; only a negative value asks for the default.
  return m_horizontalSpacing >= 0 ? m_horizontalSpacing : GetSmartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int cFlowLayout::GetVerticalSpacing() const
{
  return m_verticalSpacing >= 0 ? m_verticalSpacing : GetSmartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int cFlowLayout::GetSmartSpacing(QStyle::PixelMetric metric) const
{
  QObject* owner = parent();
  // With no parent there is nothing to ask, and -1 lets the layout pass fall back on each item's
  // own widget.
  if (!owner)
    return -1;
  if (owner->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(owner);
    return widget->style()->pixelMetric(metric, nullptr, widget);
  }
  return static_cast<QLayout*>(owner)->spacing();
}

int cFlowLayout::DoLayout(const QRect& rect, bool placing) const
{
  const QMargins margins = contentsMargins();
  const QRect area = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  std::vector<QPoint> positions;
  positions.reserve(size_t(m_items.size()));
  for (QLayoutItem* item : m_items) {
    const QWidget* widget = item->widget();
    int spaceX = GetHorizontalSpacing();
    if (spaceX == -1 && widget)
      spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    int spaceY = GetVerticalSpacing();
    if (spaceY == -1 && widget)
      spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
    const QSize hint = item->sizeHint();
    // The position after this item, gap included; the gap is taken off again for the test, as it
    // need not fit. With no margins, a width of 100, a spacing of 5 and three items of 40x20, the
    // first two start at 0 and 45; the third would end at 130, so it goes to 0, 25 and the height
    // is 45.
    int next = x + hint.width() + spaceX;
    // The first item of a row stays even when it is wider than the row.
    if (next - spaceX > area.right() && lineHeight > 0) {
      x = area.x();
      y = y + lineHeight + spaceY;
      next = x + hint.width() + spaceX;
      // Zero also marks the row as still empty, and the new row's height must not inherit that of
      // the last.
      lineHeight = 0;
    }
    positions.emplace_back(x, y);
    x = next;
    lineHeight = std::max(lineHeight, hint.height());
  }
  // Measuring stops short of this, so asking for a height moves nothing.
  if (placing)
    for (int n = 0; n < m_items.size(); ++n)
      m_items.at(n)->setGeometry(QRect(positions[size_t(n)], m_items.at(n)->sizeHint()));
  // Taking off the top of the rectangle makes the result a height wherever the layout lies; the
  // top margin is already part of y.
  return y + lineHeight - rect.y() + margins.bottom();
}
