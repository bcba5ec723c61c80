#include "editor/alertdisplay.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QTimer>

#include "kelvoassert.h"

cAlertDisplay::cAlertDisplay(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("AlertDisplay"));
  setFixedHeight(50);
  setToolTip(TR("click to hide"));
  hide();
}

void cAlertDisplay::SetText(const QString& text)
{
  m_text = text;
  // The later pass looks at the text then, not at this one: a text cleared within the
  // delay leaves the strip hidden.
  QTimer::singleShot(m_text.isEmpty() ? 0 : 500, this, &cAlertDisplay::AdjustVisible);
}

void cAlertDisplay::AdjustVisible()
{
  setVisible(!m_text.isEmpty());
}

void cAlertDisplay::mouseReleaseEvent(QMouseEvent* event)
{
  // Only a click that ends on the strip dismisses it; dragging off is the way out.
  if (rect().contains(event->pos()))
    hide();
}

void cAlertDisplay::paintEvent(QPaintEvent*)
{
  const int w = width();
  const int h = height();
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(Qt::yellow));
  painter.drawRect(0, 0, w, h);
  painter.setBrush(QBrush(Qt::black));
  for (int s = 0; h > 0 && s < w + h; s += 2 * h) {
    const QPoint corners[4] = {QPoint(s, 0), QPoint(s + h, 0), QPoint(s, h), QPoint(s - h, h)};
    painter.drawConvexPolygon(corners, 4);
  }
  QFont font = painter.font();
  font.setWeight(75);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int tw = metrics.horizontalAdvance(m_text);
  const int th = metrics.height();
  const int x = (w - tw) / 2;
  const int c = th / 3;
  const int y = (h - th) / 2;
  painter.setBrush(QBrush(Qt::yellow));
  painter.drawRect(x - c, y - c, tw + 2 * c, th + 2 * c);
  painter.setPen(QPen(Qt::black));
  painter.drawText(x, y + th - metrics.descent(), m_text);
}
