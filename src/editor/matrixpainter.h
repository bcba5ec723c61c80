// Painting in drawing units on pixels: a painter that carries the drawing-to-pixel
// matrix itself and maps every coordinate before it draws with integer Qt calls, so
// that thin shapes land on whole pixels the same way at every zoom. Also the image
// that remembers the pixel ratio of the screen it was made for, and the style sheet
// of editor windows.
#pragma once

#include "cstools.h"

#include <QImage>
#include <QLineF>
#include <QMatrix>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <vector>

class QPaintDevice;
class cTransformation;
class oAny;
class QWidget;

// The view's quarter turns of 90, 180 and 270 degrees (quarter 1 to 3); identity for
// any other quarter.
const QMatrix& GetQuarterTurnMatrix(int quarter);
// The same turns as texts take them (turning the other way round in pixel space).
const QMatrix& GetTextQuarterTurnMatrix(int quarter);

class cMatrixPainter
{
public:
  explicit cMatrixPainter(QPaintDevice* device);
  cMatrixPainter(const cMatrixPainter&) = delete;
  cMatrixPainter& operator=(const cMatrixPainter&) = delete;

  QPainter& Painter() { return m_painter; }
  const QMatrix& GetMatrix() const { return m_matrix; }
  const QMatrix& GetInverse() const { return m_inverse; }
  bool IsMirrored() const { return m_mirrored; }
  void SetMirrored(bool on) { m_mirrored = on; }
  // Called with the context and the tag before anything is drawn through the painter,
  // so that writes into its image made apart from it are done first.
  void SetBeforeDrawing(void (*hook)(void* context, int tag), void* context, int tag)
  {
    m_beforeDrawing = hook;
    m_beforeContext = context;
    m_beforeTag = tag;
  }

  // Each change puts its own step in front of the matrix, so it acts on the drawing
  // units first.
  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  void Rotate(double degrees);
  void SetMatrix(const QMatrix& matrix, bool combine);

  // The toolkit's own mapping, step for step, but inline: a board maps the ends of tens
  // of thousands of shapes on every redraw, and each call into the toolkit cost more
  // than the arithmetic.
  QPointF Map(const QPointF& p) const
  {
    const double fx = p.x(), fy = p.y();
    return QPointF(m_matrix.m11() * fx + m_matrix.m21() * fy + m_matrix.dx(),
                   m_matrix.m12() * fx + m_matrix.m22() * fy + m_matrix.dy());
  }
  QPoint MapToPixel(const QPointF& p) const
  {
    const QPointF mapped = Map(p);
    return QPoint(PixelRound(mapped.x()), PixelRound(mapped.y()));
  }
  // RoundToInt without the calls into the maths library: a half moved away from zero
  // and then cut towards zero is what floor or ceil gives on that side, and what the
  // range would lose, NaN and infinity among it, still comes out as INT_MIN.
  static int PixelRound(double value)
  {
    const double moved = value >= 0 ? value + 0.5 : value - 0.5;
    if (!(moved > double(INT_MIN) - 1.0 && moved < double(INT_MAX) + 1.0))
      return INT_MIN;
    return int(moved);
  }
  // The drawing point in the middle of the pixel the point falls on.
  QPointF SnapPoint(const QPointF& p) const;
  // A rectangle in drawing units on pixels: centred on its mapped centre, unless the
  // display device's rectangle mapping asks for the plain bounding box.
  QRect MapRect(const QRectF& rect) const;

  // A line whose ends fall on one pixel is a step to the next diagonal pixel, so that
  // nothing drawn vanishes.
  void DrawLine(const QLineF& line);
  // The pixels DrawLine draws between.
  void MapLine(const QLineF& line, QPoint& a, QPoint& b) const
  {
    a = MapToPixel(line.p1());
    b = MapToPixel(line.p2());
    if (a == b)
      b = QPoint(a.x() + 1, a.y() + 1);
  }
  void DrawPoint(const QPointF& p);
  void DrawConvexPolygon(const QPolygonF& points);
  // Odd-even rule.
  void DrawPolygon(const QPolygonF& points);
  void DrawPolyline(const QPolygonF& points);
  // Solid black, whatever the brush.
  void FillPath(const QPolygonF& points);
  void DrawRect(const QRectF& rect);
  void DrawRoundRect(const QRectF& rect, int xRoundness, int yRoundness);
  void DrawEllipse(const QRectF& rect);
  void DrawBezier(const QPointF points[4]);
  // Through the painter's own transformation, which glyphs need, with the matrix on top
  // of whatever transformation the painter had.
  void DrawText(const QPointF& p, const QString& text);
  // The same with the text shaped before: its single line's baseline at the point.
  void DrawText(const QPointF& p, const QTextLayout& shaped);

private:
  QPolygon MapPolygon(const QPolygonF& points) const;
  void Refresh() { m_inverse = m_matrix.inverted(); }
  void BeforeDrawing()
  {
    if (m_beforeDrawing)
      m_beforeDrawing(m_beforeContext, m_beforeTag);
  }

  QPainter m_painter;
  QMatrix m_matrix;
  QMatrix m_inverse;
  bool m_mirrored = false;
  void (*m_beforeDrawing)(void*, int) = nullptr;
  void* m_beforeContext = nullptr;
  int m_beforeTag = 0;
};

// An image whose pixel size follows the screen's device pixel ratio when it is made
// for a high-resolution view.
class cImage : public QImage
{
public:
  cImage(int width, int height, QImage::Format format, bool highResolution);
  // The drill preview of a board (drillpreview.cpp): outline, cut-outs and the holes of
  // the drill types between the two layers; empty (0 by 0) without object or drawing.
  cImage(oAny* object, int width, int height, bool outline, bool cutouts, const cTransformation& transformation,
         bool light, int firstLayer, int lastLayer, const std::vector<int>& drillTypes);
  double GetPixelRatio() const { return m_ratio; }

private:
  double m_ratio = 1;
};

// The editor windows' style sheet, with the high-resolution additions when asked.
void SetWindowStyleSheet(QWidget* widget, bool highResolution);
