#include "autorouter/shapestack.h"

#include "output/anyplotdevice.h"

#include <algorithm>

cShapeStack::cShapeStack(bool merge, int elongationLong, int elongationOffset)
    : merge(merge), elongationLong(elongationLong), elongationOffset(elongationOffset)
{
}

int cShapeStack::GetElongation(int shape, int32_t diameter) const
{
  const int percent = shape == psLong ? elongationLong : shape == psOffset ? elongationOffset : 0;
  return int(int64_t(percent) * diameter / 100);
}

namespace ShapeStackDetail {
// Square holds the octagon of its size, the octagon the circle of its size.
int ShapeRank(int shape)
{
  switch (shape) {
  case psSquare:
    return 2;
  case psOctagon:
    return 1;
  case psRound:
    return 0;
  default:
    return -1;
  }
}
} // namespace ShapeStackDetail

bool cShapeStack::Covers(const cEntry& outer, const cEntry& inner)
{
  if (outer.diameter < inner.diameter)
    return false;
  if (outer.shape == inner.shape)
    return true;
  const int outerRank = ShapeStackDetail::ShapeRank(outer.shape);
  const int innerRank = ShapeStackDetail::ShapeRank(inner.shape);
  return outerRank >= 0 && innerRank >= 0 && outerRank > innerRank;
}

void cShapeStack::Add(int shape, int32_t diameter)
{
  const cEntry entry{shape, diameter};
  for (const cEntry& present : entries) {
    if (present.shape == shape && present.diameter == diameter)
      return;
    if (!merge && Covers(present, entry))
      return;
  }
  if (!merge)
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&entry](const cEntry& present) { return Covers(entry, present); }),
                  entries.end());
  entries.push_back(entry);
}

void DrawPadShape(AnyPlotDevice& device, int shape, int32_t x, int32_t y, int32_t diameter, int32_t frame,
                  cRotation rotation, uint16_t layer, int32_t elongation)
{
  const int32_t size = diameter + 2 * frame;
  switch (shape) {
  case psSquare:
    device.Rectangle(x, y, size, size, layer, 0, rotation);
    break;
  case psOctagon:
    device.Octagon(x, y, size, layer, rotation);
    break;
  case psLong:
  case psOffset: {
    const cTransformation turn(rotation, 0, 0);
    int32_t ax = -elongation / 2, bx = elongation / 2;
    if (shape == psOffset)
      ax += elongation / 2, bx += elongation / 2;
    int32_t ay = 0, by = 0;
    turn.TransformPoint(ax, ay);
    turn.TransformPoint(bx, by);
    device.Line(x + ax, y + ay, x + bx, y + by, std::max(size, 2), layer);
    break;
  }
  case psRound:
    device.Pie(x, y, size, layer);
    break;
  default:
    // Shapes without an outline draw nothing.
    break;
  }
}
