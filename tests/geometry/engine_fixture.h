// Random clearance shapes and result hashes shared by the polygon engine's tests and
// its benchmark.
#pragma once

#include "geometry/contour.h"
#include "geometry/shapes.h"

#include <cstdint>
#include <random>
#include <vector>

// FNV-1a over 32-bit values, by which engine results are compared across changes.
struct tEngineHash {
  uint64_t value = 14695981039346656037ull;

  void Mix(int32_t v)
  {
    for (int i = 0; i < 4; ++i) {
      value ^= uint8_t(uint32_t(v) >> (8 * i));
      value *= 1099511628211ull;
    }
  }
  void Mix(const cContour* list)
  {
    for (const cContour* c = list; !c->IsTerminator(); c = c->Next()) {
      Mix(c->GetCount());
      Mix(c->GetFlags());
      for (int32_t i = 0; i < c->GetCount(); ++i) {
        Mix(c->GetPoint(i).x);
        Mix(c->GetPoint(i).y);
      }
    }
  }
};

// A convex clearance shape of the given size at the centre, of a kind drawn from the
// first `kinds` of: a round pad, an octagon, a turned rectangle, a short wire and an
// upright rectangle.
inline tContourList RandomClearanceShape(std::mt19937& random, int kinds, int32_t cx, int32_t cy,
                                         int32_t size)
{
  std::uniform_int_distribution<int> kind(0, kinds - 1);
  std::uniform_int_distribution<int> angle(0, 4095);
  tContourList shape(NewContour(300, 2));
  switch (kind(random)) {
  case 0:
    shape->SetCircle(cx, cy, size, -2, 0, 0);
    break;
  case 1:
    shape->SetPadShape(cx, cy, size, 0, cRotation(uint16_t(angle(random))), -1);
    break;
  case 2:
    shape->SetTransformedShape(cx, cy, size, size / 3, 0, 0,
                               cTransformation(cRotation(uint16_t(angle(random))), 0, 0), -1);
    break;
  case 3:
    shape->SetRoundedLine(cx, cy, cx + size, cy + size / 2, size / 4, -2);
    break;
  default:
    shape->SetRectangle(cx, cy, cx + size, cy + size / 2 + 1);
    break;
  }
  return shape;
}

// The benchmark's board, 160 mm by 100 mm, and its random convex clearance shapes over
// it and a little beyond: round pads, octagons, turned rectangles and short wires.
constexpr int32_t kBenchmarkBoardWidth = 160 * 320000;
constexpr int32_t kBenchmarkBoardHeight = 100 * 320000;

inline std::vector<tContourList> RandomBoardShapes(uint32_t seed, int32_t width, int32_t height, int count)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> x(-320000, width + 320000);
  std::uniform_int_distribution<int32_t> y(-320000, height + 320000);
  std::uniform_int_distribution<int32_t> size(160000, 960000);
  std::vector<tContourList> shapes;
  for (int i = 0; i < count; ++i) {
    const int32_t cx = x(random), cy = y(random), s = size(random);
    shapes.push_back(RandomClearanceShape(random, 4, cx, cy, s));
  }
  return shapes;
}
