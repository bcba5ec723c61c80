/*
 * Draws the two markers of an interactive route: a half circle turned toward a second point, and a
 * diagonal cross. Only the points pass through the transformation. Radius, half size and line
 * width go to the device as they are, and the bounding boxes are given in untransformed
 * coordinates.
 */
#include "routing/d_interactiveroute.h"

#include "output/anyplotdevice.h"

#include <QBrush>
#include <QColor>

#include <cmath>

namespace RouteIndicatorDetail {

// The indicator colour of the device's palette, as the brush of layer 0 that the
// primitives draw with.
QBrush IndicatorBrush(AnyPlotDevice& device)
{
  QColor colour;
  device.GetBackgroundColor(colour);
  QBrush brush;
  device.GetLayerBrush(brush, 0);
  // A brush without a style paints nothing whatever its colour, so it is made solid. Another
  // pattern of the layer is kept.
  if (brush.style() == Qt::NoBrush)
    brush.setStyle(Qt::SolidPattern);
  brush.setColor(colour);
  return brush;
}

cBox SquareAround(tPoint center, int32_t half)
{
  return cBox(center.x - half, center.y - half, center.x + half, center.y + half);
}

} // namespace RouteIndicatorDetail

cFailIndicator::~cFailIndicator() = default;

void cFailIndicator::Draw(AnyPlotDevice& device, const cDrawingSettings*,
                          const cTransformation& transformation)
{
  const QBrush brush = RouteIndicatorDetail::IndicatorBrush(device);
  const tPoint c = transformation.TransformPoint(center);
  const tPoint toward = transformation.TransformPoint(towardPoint);
  // Without a direction the half circle opens to the right.
  const double facing = toward == c ? 0.0 : std::atan2(double(toward.y) - c.y, double(toward.x) - c.x);
  // Starting a quarter turn before the facing angle centres the half turn on it.
  device.Arc(c.x, c.y, radius, lineWidth, facing - M_PI / 2, M_PI, 1, 0, brush);
}

cBox cFailIndicator::GetBoundingBox() const
{
  // The box covers the full circle, so it does not depend on where towardPoint lies.
  return RouteIndicatorDetail::SquareAround(center, radius + lineWidth);
}

cSnapIndicator::~cSnapIndicator() = default;

void cSnapIndicator::Draw(AnyPlotDevice& device, const cDrawingSettings*,
                          const cTransformation& transformation)
{
  const QBrush brush = RouteIndicatorDetail::IndicatorBrush(device);
  const tPoint c = transformation.TransformPoint(center);
  const int32_t h = halfSize;
  device.Line(c.x - h, c.y - h, c.x + h, c.y + h, lineWidth, 0, brush);
  device.Line(c.x - h, c.y + h, c.x + h, c.y - h, lineWidth, 0, brush);
}

cBox cSnapIndicator::GetBoundingBox() const
{
  return RouteIndicatorDetail::SquareAround(center, halfSize + lineWidth);
}
