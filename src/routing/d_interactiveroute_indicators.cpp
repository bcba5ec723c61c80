#include "routing/d_interactiveroute.h"

cFailIndicator::~cFailIndicator() = default;

void cFailIndicator::Draw(AnyPlotDevice&, const cDrawingSettings*, const cTransformation&) {}

cBox cFailIndicator::GetBoundingBox() const
{
  const int32_t half = radius + lineWidth;
  return cBox(center.x - half, center.y - half, center.x + half, center.y + half);
}

cSnapIndicator::~cSnapIndicator() = default;

void cSnapIndicator::Draw(AnyPlotDevice&, const cDrawingSettings*, const cTransformation&) {}

cBox cSnapIndicator::GetBoundingBox() const
{
  const int32_t half = halfSize + lineWidth;
  return cBox(center.x - half, center.y - half, center.x + half, center.y + half);
}
