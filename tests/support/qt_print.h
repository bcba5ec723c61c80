// Readable failure output for the Qt values that tests compare.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

// Stands in the global namespace, like the Qt types, because GoogleTest finds PrintTo through the
// namespace of its argument.
inline void PrintTo(const QString& text, std::ostream* os)
{
  *os << '"' << text.toStdString() << '"';
}

// An empty list prints as { } and a list of one empty text as { "" }, so the two can be told
// apart.
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
  *os << '{';
  for (int i = 0; i < texts.size(); ++i) {
    *os << (i ? ", " : " ");
    PrintTo(texts[i], os);
  }
  *os << " }";
}

inline void PrintTo(const QPoint& point, std::ostream* os)
{
  *os << '(' << point.x() << ", " << point.y() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* os)
{
  *os << size.width() << " x " << size.height();
}

inline void PrintTo(const QRect& rect, std::ostream* os)
{
  *os << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
}
