/*
 * Collects the distinct pad shapes of a hole, by default without those covered by others, and
 * draws a single shape on a plot device. Pushing compares the new shape with the entries through
 * ShapeCovers, which rests on the outer, flat and length sizes. These use factors shared by all
 * stacks and set by the latest ShapeStackInit, so a stack must be filled before another is
 * initialised with different percentages. The lists carry no count: the loops rely on
 * kShapeListEnd to stop.
 */
#include "autorouter/shapestack.h"

#include "output/anyplotdevice.h"

#include <algorithm>
#include <cmath>

namespace {

const double kT = 0.414214;

// The shapes are drawn on the user-interface thread only.
struct tShapeFactors {
  bool valid = false;
  int longPercent = 0;
  int offsetPercent = 0;
  double longLength = 1;
  double offsetLength = 1;
  double longFlat = 1;
  double longOuter = 1;
  double offsetOuter = 1;
} g_factors;

void UpdateFactors(int longPercent, int offsetPercent)
{
  // Without the valid flag, a first call with 0 and 0 would match the initial fields and leave
  // longOuter at 1 instead of about 1.08.
  if (g_factors.valid && g_factors.longPercent == longPercent && g_factors.offsetPercent == offsetPercent)
    return;
  g_factors.valid = true;
  g_factors.longPercent = longPercent;
  g_factors.offsetPercent = offsetPercent;
  g_factors.longLength = 1 + longPercent * 0.01;
  // An offset pad grows to one side only, so twice its reach from the centre counts: at 100
  // percent a pad of 100 reaches 150 and gets length 300.
  g_factors.offsetLength = 1 + offsetPercent * 0.02;
  g_factors.longFlat = g_factors.longLength - (1 - kT);
  g_factors.longOuter = std::sqrt(kT * kT + g_factors.longLength * g_factors.longLength);
  g_factors.offsetOuter = std::sqrt(g_factors.offsetLength * g_factors.offsetLength + kT * kT);
}

int Scaled(int size, double factor) { return int(size * factor); }

} // namespace

// The diameter from which a circle counts as covering the shape: 141 for a square of 100, as
// Scaled cuts off the fraction.
int ShapeOuterSize(int shape, int size)
{
  switch (shape) {
  case psSquare:
    return Scaled(size, 1.4142135623730951);
  case psOctagon:
    return Scaled(size, 1.08239);
  case psLong:
    return Scaled(size, g_factors.longOuter);
  case psOffset:
    return Scaled(size, g_factors.offsetOuter);
  default:
    return size;
  }
}

// The largest square that ShapeCovers accepts as lying inside the shape: 41 for an octagon of 100.
int ShapeFlatSize(int shape, int size)
{
  switch (shape) {
  case psRound:
    return 0;
  case psOctagon:
  case psOffset:
    return Scaled(size, kT);
  case psLong:
    return Scaled(size, g_factors.longFlat);
  default:
    return size;
  }
}

int ShapeLength(int shape, int size)
{
  switch (shape) {
  case psLong:
    return Scaled(size, g_factors.longLength);
  case psOffset:
    return Scaled(size, g_factors.offsetLength);
  default:
    return size;
  }
}

int ShapeCovers(int a, int sa, int b, int sb)
{
  if (a == b)
    return sa < sb ? 2 : 1;
  if (a == psRound) {
    if (sa <= sb)
      return 2;
    return sa >= ShapeOuterSize(b, sb) ? 1 : 0;
  }
  if (b == psRound) {
    if (sb <= sa)
      return 1;
    return sb >= ShapeOuterSize(a, sa) ? 2 : 0;
  }
  if (a == psSquare) {
    if (sa > sb)
      return sa >= ShapeLength(b, sb) ? 1 : 0;
    return sa <= ShapeFlatSize(b, sb) ? 2 : 0;
  }
  if (b == psSquare) {
    if (sb > sa)
      return sb >= ShapeLength(a, sa) ? 2 : 0;
    return sb <= ShapeFlatSize(a, sa) ? 1 : 0;
  }
  // Width and length must agree: an octagon of 100 is wider than a long pad of 80 at 100 percent,
  // but shorter than its 160, so the result is 0.
  const int la = ShapeLength(a, sa), lb = ShapeLength(b, sb);
  if (sa >= sb && la >= lb)
    return 1;
  if (sa <= sb && la <= lb)
    return 2;
  return 0;
}

cShapeStack& ShapeStackInit(cShapeStack& stack, bool noCovering, int longPercent, int offsetPercent)
{
  stack.shapes[0] = kShapeListEnd;
  stack.sizes[0] = 0;
  stack.noCovering = noCovering ? 1 : 0;
  stack.cursor = 0;
  UpdateFactors(longPercent, offsetPercent);
  return stack;
}

void ShapeStackPush(cShapeStack& stack, int shape, int size)
{
  bool placed = false;
  int i = 0;
  while (stack.shapes[i] != kShapeListEnd) {
    if (stack.shapes[i] == shape && stack.sizes[i] == size)
      return;
    const int covers = ShapeCovers(stack.shapes[i], stack.sizes[i], shape, size);
    if (!stack.noCovering && covers == 1)
      return;
    if (!stack.noCovering && covers == 2) {
      // The first covered entry is overwritten, further ones are removed. With round 100 and
      // octagon 95 listed, pushing square 200 replaces the round and deletes the octagon.
      if (!placed) {
        stack.shapes[i] = shape;
        stack.sizes[i] = size;
        placed = true;
      } else {
        // The entry behind moves into this place and is examined next.
        for (int k = i; stack.shapes[k] != kShapeListEnd; ++k) {
          stack.shapes[k] = stack.shapes[k + 1];
          stack.sizes[k] = stack.sizes[k + 1];
        }
        continue;
      }
    }
    ++i;
  }
  // At most index 15 is filled, so that the end marker still fits into the last element, index 16.
  if (!placed && i < 16) {
    stack.shapes[i] = shape;
    stack.sizes[i] = size;
    stack.shapes[i + 1] = kShapeListEnd;
    stack.sizes[i + 1] = 0;
  }
}

// The position is kept in the stack itself, and ShapeStackInit rewinds it. At the end, shape and
// size keep their previous values.
bool ShapeStackNext(cShapeStack& stack, int& shape, int& size)
{
  if (stack.cursor < 0 || stack.cursor > 16 || stack.shapes[stack.cursor] == kShapeListEnd)
    return false;
  shape = stack.shapes[stack.cursor];
  size = stack.sizes[stack.cursor];
  ++stack.cursor;
  return true;
}

// The caller must have ended the list before the first call and must leave room for the new entry
// and the marker behind it. Entries that differ only in flag are kept apart.
bool AddUniqueShape(tUniqueShape* list, int shape, int size, uint8_t flag)
{
  int i = 0;
  for (; list[i].shape != kShapeListEnd; ++i)
    if (list[i].shape == shape && list[i].flag == flag && list[i].size == size)
      return false;
  list[i] = tUniqueShape{shape, flag, size};
  list[i + 1].shape = kShapeListEnd;
  return true;
}

cShapeStack::cShapeStack(bool noCovering, int elongationLong, int elongationOffset)
    : elongationLong(elongationLong), elongationOffset(elongationOffset)
{
  ShapeStackInit(*this, noCovering, elongationLong, elongationOffset);
}

void cShapeStack::Add(int shape, int32_t diameter) { ShapeStackPush(*this, shape, diameter); }

std::vector<cShapeStack::cEntry> cShapeStack::GetEntries() const
{
  std::vector<cEntry> entries;
  for (int i = 0; shapes[i] != kShapeListEnd; ++i)
    entries.push_back(cEntry{shapes[i], sizes[i]});
  return entries;
}

int cShapeStack::GetElongation(int shape, int32_t diameter) const
{
  const int percent = shape == psLong ? elongationLong : shape == psOffset ? elongationOffset : 0;
  // The product is formed in 64 bits: 100 percent of 30000000 would exceed 32 bits before the
  // division.
  return int(int64_t(percent) * diameter / 100);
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
    // Only the angle turns the elongation: a mirrored pad keeps its axis.
    const cTransformation turn(cRotation(uint16_t(rotation.GetEffectiveAngle())), 0, 0);
    int32_t ax = -elongation / 2, bx = elongation / 2;
    // With elongation 100 a long pad runs from -50 to 50, an offset pad from 0 to 100, starting at
    // the hole.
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
