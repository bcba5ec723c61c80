// Speed record of the polygon engine, not a timed test: it is disabled by default and
// prints its time next to Clipper's for the same difference, and a hash of the output
// vertices so that later speed work can show it computes the same result.
#include "engine_fixture.h"
#include "geometry/contour.h"
#include "geometry/polyengine.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

uint64_t HashVertices(const cContour* list)
{
  tEngineHash hash;
  hash.Mix(list);
  return hash.value;
}

} // namespace

// The engine and Clipper take turns, several rounds each, and each side's best round
// counts, so that other work on the machine does not decide the ratio.
TEST(PolygonEngineBenchmark, DISABLED_ThousandConvexShapesFromABoard)
{
  const int32_t width = kBenchmarkBoardWidth, height = kBenchmarkBoardHeight;
  const std::vector<tContourList> shapes = RandomBoardShapes(2026, width, height, 1000);
  tContourList board(NewContour(6));
  board->SetRectangle(0, 0, width, height);
  using tClock = std::chrono::steady_clock;
  using ms = std::chrono::duration<double, std::milli>;
  const int rounds = 7;
  double engineBest = 1e300, clipperBest = 1e300;
  tContourList result;
  ClipperLib::Paths difference;
  for (int round = 0; round < rounds; ++round) {
    const auto engineStart = tClock::now();
    cPolygonEngine engine;
    engine.Create(board.get(), true, true);
    for (const tContourList& shape : shapes)
      engine.Subtract(shape.get());
    tContourList roundResult(engine.TakeResult(true, 0, 0, 0));
    engineBest = std::min(engineBest, ms(tClock::now() - engineStart).count());
    if (result) {
      EXPECT_EQ(HashVertices(roundResult.get()), HashVertices(result.get()));
    }
    result = std::move(roundResult);

    const auto clipperStart = tClock::now();
    ClipperLib::Clipper clipper;
    clipper.AddPath({{0, 0}, {width, 0}, {width, height}, {0, height}}, ClipperLib::ptSubject, true);
    for (const tContourList& shape : shapes) {
      ClipperLib::Path path;
      for (int32_t i = 0; i + 1 < shape->GetCount(); ++i)
        path.emplace_back(shape->GetPoint(i).x, shape->GetPoint(i).y);
      clipper.AddPath(path, ClipperLib::ptClip, true);
    }
    difference.clear();
    clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    clipperBest = std::min(clipperBest, ms(tClock::now() - clipperStart).count());
  }

  double engineArea = 0;
  size_t vertices = 0;
  int contours = 0;
  for (const cContour* c = result.get(); !c->IsTerminator(); c = c->Next()) {
    // Outer contours run clockwise, holes the other way.
    engineArea += ContourListArea(c, false) * (c->IsClockwise() ? 1 : -1);
    vertices += size_t(c->GetCount() - 1);
    ++contours;
  }
  double clipperArea = 0;
  for (const auto& path : difference)
    clipperArea += ClipperLib::Area(path);
  std::printf("polygon engine: %.1f ms (best of %d), %d contours, %zu vertices, hash %016llx\n", engineBest,
              rounds, contours, vertices, static_cast<unsigned long long>(HashVertices(result.get())));
  std::printf("clipper:        %.1f ms (best of %d), %zu paths\n", clipperBest, rounds, difference.size());
  std::printf("engine / clipper: %.2f\n", engineBest / clipperBest);
  std::printf("areas: engine %.6g, clipper %.6g\n", engineArea, clipperArea);
  EXPECT_GT(contours, 1);
  EXPECT_NEAR(engineArea, clipperArea, 1e-6 * double(width) * height);
}
