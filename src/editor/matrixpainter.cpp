/*
 * Turns drawing coordinates into pixels with a matrix of its own and passes the results to a
 * QPainter. The matrix changes all go through Refresh, which keeps the inverse in step for the way
 * back from pixels. Most shapes are rounded to whole pixels before drawing, while curves keep
 * their fractions and texts borrow the painter's world transformation for a moment. The drawing
 * methods call the hook set by SetBeforeDrawing before they touch the painter.
 */
#include "editor/matrixpainter.h"

#include "controls/uiresources.h"
#include "cstools.h"
#include "editor/displaydevice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QTransform>
#include <QScreen>
#include <QWidget>

#include <cmath>

// Quarter 1 maps (x, y) to (-y, x), so (1, 0) becomes (0, 1). The matrices are static, so the
// returned reference stays valid.
const QMatrix& GetQuarterTurnMatrix(int quarter)
{
  static const QMatrix turns[4] = {QMatrix(), QMatrix(0, 1, -1, 0, 0, 0), QMatrix(-1, 0, 0, -1, 0, 0),
                                   QMatrix(0, -1, 1, 0, 0, 0)};
  return turns[quarter >= 1 && quarter <= 3 ? quarter : 0];
}

// Quarter 1 maps (1, 0) to (0, -1), the opposite of the view's turn; the half turn is the same in
// both tables.
const QMatrix& GetTextQuarterTurnMatrix(int quarter)
{
  static const QMatrix turns[4] = {QMatrix(), QMatrix(0, -1, 1, 0, 0, 0), QMatrix(-1, 0, 0, -1, 0, 0),
                                   QMatrix(0, 1, -1, 0, 0, 0)};
  return turns[quarter >= 1 && quarter <= 3 ? quarter : 0];
}

cMatrixPainter::cMatrixPainter(QPaintDevice* device) : m_painter(device) {}

void cMatrixPainter::Translate(double dx, double dy)
{
  // In a QMatrix product the left factor acts first. After Scale(2, 2), Translate(3, 0) takes x =
  // 1 to 4 and then to 8; the other order would give 5.
  m_matrix = QMatrix(1, 0, 0, 1, dx, dy) * m_matrix;
  Refresh();
}

void cMatrixPainter::Scale(double sx, double sy)
{
  m_matrix = QMatrix(sx, 0, 0, sy, 0, 0) * m_matrix;
  Refresh();
}

void cMatrixPainter::Rotate(double degrees)
{
  QMatrix turn;
  turn.rotate(degrees);
  m_matrix = turn * m_matrix;
  Refresh();
}

void cMatrixPainter::SetMatrix(const QMatrix& matrix, bool combine)
{
  // Combining puts the given matrix in front of the current one, as the other changes do;
  // otherwise it replaces the current one.
  m_matrix = combine ? matrix * m_matrix : matrix;
  Refresh();
}

QPointF cMatrixPainter::SnapPoint(const QPointF& p) const
{
  // At a scale of 10, 0.26 maps to 2.6, rounds to pixel 3 and comes back as 0.3.
  return m_inverse.map(QPointF(MapToPixel(p)));
}

QRect cMatrixPainter::MapRect(const QRectF& rect) const
{
  if (cDisplayDevice::RectangleMapping) {
    const QRectF mapped = m_matrix.mapRect(rect);
    // QRect's right and bottom are the last pixels inside, hence the 1 taken off: edges mapped to
    // 0 and 10 cover pixels 0 to 9.
    return QRect(QPoint(RoundToInt(mapped.left()), RoundToInt(mapped.top())),
                 QPoint(RoundToInt(mapped.right()) - 1, RoundToInt(mapped.bottom()) - 1));
  }
  // Mapped by its centre and half size, the rectangle keeps its centre pixel whether
  // its pixel size comes out odd or even.
  const QPoint c = MapToPixel(rect.center());
  // The mirror flag is set apart from the matrix. It flips the sign of the half width and so,
  // through the sign of dx below, the side that gives up a pixel.
  const double halfX = m_mirrored ? -rect.width() / 2 : rect.width() / 2;
  // Subtracting the mapped origin removes the translation and leaves a pure extent.
  const QPointF d = Map(QPointF(halfX, -rect.height() / 2)) - Map(QPointF(0, 0));
  const int dx = PixelRound(d.x()), dy = PixelRound(d.y());
  const QPoint a(c.x() - dx, c.y() - dy);
  // The second corner is drawn in by one pixel to make the size twice the half size: centre 5 and
  // dx 5 give 0 to 9, ten pixels. A dx of 0 gives the two pixels c - 1 and c, so the rectangle
  // never vanishes.
  const QPoint b(c.x() + dx + (dx < 0 ? 1 : -1), c.y() + dy + (dy < 0 ? 1 : -1));
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QPolygon cMatrixPainter::MapPolygon(const QPolygonF& points) const
{
  QPolygon mapped(points.size());
  for (int i = 0; i < points.size(); ++i)
    mapped[i] = MapToPixel(points[i]);
  return mapped;
}

void cMatrixPainter::DrawLine(const QLineF& line)
{
  QPoint a, b;
  MapLine(line, a, b);
  BeforeDrawing();
  m_painter.drawLine(a, b);
}

void cMatrixPainter::DrawPoint(const QPointF& p)
{
  BeforeDrawing();
  m_painter.drawPoint(MapToPixel(p));
}

void cMatrixPainter::DrawConvexPolygon(const QPolygonF& points)
{
  BeforeDrawing();
  m_painter.drawConvexPolygon(MapPolygon(points));
}

void cMatrixPainter::DrawPolygon(const QPolygonF& points)
{
  BeforeDrawing();
  m_painter.drawPolygon(MapPolygon(points), Qt::OddEvenFill);
}

void cMatrixPainter::DrawPolyline(const QPolygonF& points)
{
  BeforeDrawing();
  m_painter.drawPolyline(MapPolygon(points));
}

void cMatrixPainter::FillPath(const QPolygonF& points)
{
  QPainterPath path;
  // The points are rounded to pixels first, so the filled area has the same corners as a polygon
  // drawn from them.
  path.addPolygon(QPolygonF(MapPolygon(points)));
  BeforeDrawing();
  m_painter.fillPath(path, QBrush(Qt::black));
}

void cMatrixPainter::DrawRect(const QRectF& rect)
{
  BeforeDrawing();
  m_painter.drawRect(MapRect(rect));
}

void cMatrixPainter::DrawRoundRect(const QRectF& rect, int xRoundness, int yRoundness)
{
  BeforeDrawing();
  m_painter.drawRoundedRect(MapRect(rect), xRoundness, yRoundness, Qt::RelativeSize);
}

void cMatrixPainter::DrawEllipse(const QRectF& rect)
{
  BeforeDrawing();
  m_painter.drawEllipse(MapRect(rect));
}

void cMatrixPainter::DrawBezier(const QPointF points[4])
{
  // Mapped without rounding, since moving control points to whole pixels would bend the curve.
  QPainterPath path(m_matrix.map(points[0]));
  path.cubicTo(m_matrix.map(points[1]), m_matrix.map(points[2]), m_matrix.map(points[3]));
  BeforeDrawing();
  m_painter.drawPath(path);
}

void cMatrixPainter::DrawText(const QPointF& p, const QString& text)
{
  // The painter's own transformation (a printed page's place on the paper) stays
  // under the matrix, for the text and for everything drawn after it.
  const QTransform own = m_painter.worldTransform();
  // The matrix acts first and the painter's own transformation second, so p is given in drawing
  // units.
  m_painter.setWorldTransform(QTransform(m_matrix) * own);
  BeforeDrawing();
  m_painter.drawText(p, text);
  m_painter.setWorldTransform(own);
}

void cMatrixPainter::DrawText(const QPointF& p, const QTextLayout& shaped)
{
  const QTransform own = m_painter.worldTransform();
  m_painter.setWorldTransform(QTransform(m_matrix) * own);
  BeforeDrawing();
  // A layout is drawn from its top, so the ascent is taken off to put the baseline at p: with p.y
  // 20 and an ascent of 8 it starts at 12. The layout must already hold a line.
  shaped.draw(&m_painter, QPointF(p.x(), p.y() - shaped.lineAt(0).ascent()));
  m_painter.setWorldTransform(own);
}

// Sizes are cut to whole pixels: a width of 101 at ratio 1.5 gives 151. Without an application
// object the ratio is 1.
cImage::cImage(int width, int height, QImage::Format format, bool highResolution)
    : QImage(int(width * (highResolution && qApp ? qApp->devicePixelRatio() : 1.0)),
             int(height * (highResolution && qApp ? qApp->devicePixelRatio() : 1.0)), format)
{
  m_ratio = highResolution && qApp ? qApp->devicePixelRatio() : 1.0;
  if (highResolution)
    setDevicePixelRatio(m_ratio);
}

void SetWindowStyleSheet(QWidget* widget, bool highResolution)
{
  if (!widget)
    return;
  // In a style sheet the later of two equally specific rules wins, so the order lets the window
  // sheet override the master sheet and the high-resolution sheet override both.
  QString sheet = cUiResourcesTools::GetMasterStyleSheet() + cUiResourcesTools::GetWindowsStyleSheet();
  if (highResolution)
    sheet += cUiResourcesTools::GetHighDpiStyleSheet();
  widget->setStyleSheet(sheet);
}
