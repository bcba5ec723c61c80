#include "contour_fixture.h"
#include "engine_fixture.h"
#include "geometry/contour.h"
#include "geometry/polyengine.h"
#include "message_answers.h"
#include "messages.h"

#include <QString>
#include <clipper.hpp>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

struct tEngineContour {
  int32_t flags;
  std::vector<tPoint> points;
};

std::vector<tEngineContour> EngineContours(const cContour* list)
{
  std::vector<tEngineContour> result;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next())
    result.push_back({c->GetFlags(), ContourPoints(c)});
  return result;
}

std::vector<tEngineContour> EngineTakeAll(cPolygonEngine& engine, bool keepUnmarked = true, int32_t hatch = 0,
                                    int32_t originX = 0, int32_t originY = 0)
{
  tContourList result(engine.TakeResult(keepUnmarked, hatch, originX, originY));
  return EngineContours(result.get());
}

// Outer areas minus hole areas.
double EngineNetArea(const std::vector<tEngineContour>& contours)
{
  double area = 0;
  for (const tEngineContour& c : contours) {
    double twice = 0;
    for (size_t i = 0; i + 1 < c.points.size(); ++i)
      twice += double(c.points[i].x) * c.points[i + 1].y - double(c.points[i + 1].x) * c.points[i].y;
    area -= twice / 2;  // clockwise outer rings count positive
  }
  return area;
}

bool EngineClockwise(const std::vector<tPoint>& points)
{
  double twice = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    twice += double(points[i].x) * points[i + 1].y - double(points[i + 1].x) * points[i].y;
  return twice < 0;
}

tTestContour EngineRect(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  return {{{right, bottom}, {left, bottom}, {left, top}, {right, top}}};
}

tTestContour EngineReversed(tTestContour c)
{
  std::reverse(c.points.begin(), c.points.end());
  return c;
}

void EngineSubtract(cPolygonEngine& engine, const tTestContour& shape)
{
  tContourList list = MakeContourList({shape});
  engine.Subtract(list.get());
}

// How a run ended: the engine's failure code and text (0 and empty without one) and the
// contours it wrote.
struct tRunOutcome {
  int failure = 0;
  QString text;
  std::vector<tEngineContour> result;
  // Lists passed over as lying beyond the outline's box, and those among the first
  // subtractions, before the set enters its index.
  int passedOver = 0;
  int passedOverEarly = 0;
};

// Whether every corner of the list lies beyond the box of the outline's corners by the
// engine's margin on one side.
bool ListBeyondOutline(const cContour* list, const cContour* outline)
{
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  double outMinX = 1e300, outMinY = 1e300, outMaxX = -1e300, outMaxY = -1e300;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i < c->GetCount(); ++i) {
      minX = std::min(minX, double(c->GetPoint(i).x));
      minY = std::min(minY, double(c->GetPoint(i).y));
      maxX = std::max(maxX, double(c->GetPoint(i).x));
      maxY = std::max(maxY, double(c->GetPoint(i).y));
    }
  for (int32_t i = 0; i < outline->GetCount(); ++i) {
    outMinX = std::min(outMinX, double(outline->GetPoint(i).x));
    outMinY = std::min(outMinY, double(outline->GetPoint(i).y));
    outMaxX = std::max(outMaxX, double(outline->GetPoint(i).x));
    outMaxY = std::max(outMaxY, double(outline->GetPoint(i).y));
  }
  const double margin = cPolygonEngine::kFarShapeMargin;
  return minX > outMaxX + margin || maxX < outMinX - margin || minY > outMaxY + margin || maxY < outMinY - margin;
}

// Seeded subtraction runs over every path of the engine: rectangular, L-shaped and
// round outlines, small and large shapes, lists of several shapes, point tests on the
// way, a removal, and results with marks, contact circles and hatching.
// With passOverFar, the lists wholly beyond the outline's box are passed over by their
// count instead of subtracted, as a caller that knows them to lie there does.
uint64_t SeededEngineRun(uint32_t seed, tRunOutcome* outcome = nullptr, bool passOverFar = false)
{
  tEngineHash hash;
  std::mt19937 random(seed);
  const int32_t width = 50 * 320000, height = 30 * 320000;
  std::uniform_int_distribution<int32_t> x(-width / 10, width + width / 10);
  std::uniform_int_distribution<int32_t> y(-height / 10, height + height / 10);
  std::uniform_int_distribution<int32_t> size(width / 200, width / 20);
  const auto shape = [&]() {
    const int32_t cx = x(random), cy = y(random);
    const int32_t s = random() % 40 == 0 ? width / 3 : size(random);
    return RandomClearanceShape(random, 5, cx, cy, s);
  };
  tContourList outline(NewContour(1200));
  if (seed % 3 == 1) {
    // An L given counter-clockwise, with a straight run.
    for (const tPoint& p : std::vector<tPoint>{{0, 0}, {width / 2, 0}, {width, 0}, {width, height / 2},
                                                {width / 2, height / 2}, {width / 2, height}, {0, height}})
      outline->AddPoint(p);
    outline->Close(-1);
  } else if (seed % 3 == 2) {
    outline->SetCircle(width / 2, height / 2, height, -2, 0, 0);
  } else {
    outline->SetRectangle(0, 0, width, height);
  }
  cPolygonEngine engine;
  engine.Create(outline.get(), true, true);
  int passedOver = 0, passedOverEarly = 0;
  int index = 0;
  const auto subtract = [&](const cContour* list) {
    if (passOverFar && ListBeyondOutline(list, outline.get())) {
      engine.PassOverFarShapes(cPolygonEngine::CountSubtractedShapes(list));
      ++passedOver;
      passedOverEarly += index < 8 ? 1 : 0;
    } else {
      engine.Subtract(list);
    }
  };
  for (int i = 0; i < 600; ++i) {
    index = i;
    if (i % 7 == 0) {
      // Several shapes in one list.
      tContourList list(NewContour(1000));
      cContour* c = list.get();
      for (int k = 0; k < 3; ++k) {
        const tContourList s = shape();
        c->count = 0;
        c->flags = 0;
        for (int32_t m = 0; m + 1 < s->GetCount(); ++m)
          c->AddPoint(s->GetPoint(m));
        c = c->Close(-1);
      }
      subtract(list.get());
    } else {
      subtract(shape().get());
    }
    if (i % 40 == 0) {
      const double px = x(random), py = y(random);
      hash.Mix(engine.ContainsPoint(px, py, true));
      hash.Mix(engine.ContainsPoint(px, py, false));
    }
    if (i == 300) {
      tContourList other(NewContour(6));
      other->SetRectangle(width / 3, height / 3, width / 2, height / 2);
      engine.RemoveRingsInside(other.get());
    }
  }
  bool keepUnmarked = true;
  int32_t hatch = 0;
  if (seed % 2) {
    for (int i = 0; i < 20; ++i)
      hash.Mix(engine.MarkPieceAt(x(random), y(random), i % 2, i % 3, x(random), y(random), width / 8));
    keepUnmarked = seed % 4 == 1;
    hatch = seed % 4 == 3 ? 320000 : 0;
  }
  tContourList result(engine.TakeResult(keepUnmarked, hatch, 1000, 2000));
  hash.Mix(result.get());
  if (outcome) {
    outcome->failure = engine.GetFailureCode();
    outcome->text = engine.GetFailureText();
    outcome->result = EngineContours(result.get());
    outcome->passedOver = passedOver;
    outcome->passedOverEarly = passedOverEarly;
  }
  return hash.value;
}

// A board-like run: long thin wires across the outline among many small pads and vias,
// so that most shapes pass near rings they do not touch, with the pieces marked.
uint64_t SeededWiringRun(uint32_t seed)
{
  tEngineHash hash;
  std::mt19937 random(seed);
  const int32_t width = 40 * 320000, height = 25 * 320000;
  std::uniform_int_distribution<int32_t> x(-width / 20, width + width / 20);
  std::uniform_int_distribution<int32_t> y(-height / 20, height + height / 20);
  tContourList outline(NewContour(16));
  outline->SetRectangle(0, 0, width, height);
  cPolygonEngine engine;
  engine.Create(outline.get(), true, true);
  for (int i = 0; i < 700; ++i) {
    tContourList shape(NewContour(300, 2));
    const int32_t cx = x(random), cy = y(random);
    if (i % 3 == 0) {
      // A wire to a point anywhere, now and then exactly upright or level.
      int32_t ex = x(random), ey = y(random);
      if (i % 21 == 0)
        ex = cx;
      else if (i % 21 == 3)
        ey = cy;
      shape->SetRoundedLine(cx, cy, ex, ey, 30000 + int32_t(random() % 40000), -2);
    } else {
      const tContourList pad = RandomClearanceShape(random, 5, cx, cy, 60000 + int32_t(random() % 200000));
      shape.reset(CopyContourList(pad.get()));
    }
    engine.Subtract(shape.get());
    if (i % 50 == 0) {
      const double px = x(random), py = y(random);
      hash.Mix(engine.ContainsPoint(px, py, true));
    }
  }
  for (int i = 0; i < 30; ++i)
    hash.Mix(engine.MarkPieceAt(x(random), y(random), i % 3 == 0, i, x(random), y(random), width / 10));
  tContourList result(engine.TakeResult(seed % 2 == 0, 0, 0, 0));
  hash.Mix(result.get());
  return hash.value;
}

// The benchmark's difference: a board minus a thousand random convex shapes; the
// engine's failure code, 0 without one.
int ConvexShapeRun(uint32_t seed)
{
  const std::vector<tContourList> shapes =
      RandomBoardShapes(seed, kBenchmarkBoardWidth, kBenchmarkBoardHeight, 1000);
  tContourList board(NewContour(6));
  board->SetRectangle(0, 0, kBenchmarkBoardWidth, kBenchmarkBoardHeight);
  cPolygonEngine engine;
  engine.Create(board.get(), true, true);
  for (const tContourList& shape : shapes)
    engine.Subtract(shape.get());
  std::free(engine.TakeResult(true, 0, 0, 0));
  return engine.GetFailureCode();
}

// Seeds whose run did not end soundly: the engine reported a failure of its own, or
// the process ended otherwise than by returning (an abort, a crash).
struct tSweepOutcome {
  std::vector<uint32_t> engineFailures;
  std::vector<uint32_t> abnormalEnds;
};

// Runs seeds 1 to `count`, each in a child process of its own, half as many at once as
// the machine has cores; `run` answers the engine's failure code.
tSweepOutcome SweepSeeds(uint32_t count, const std::function<int(uint32_t)>& run)
{
  const size_t parallel = std::max(1u, std::thread::hardware_concurrency() / 2);
  const int engineFailed = 3;
  std::map<pid_t, uint32_t> running;
  tSweepOutcome outcome;
  const auto reapOne = [&]() {
    int status = 0;
    const pid_t child = waitpid(-1, &status, 0);
    const auto it = running.find(child);
    if (it == running.end())
      return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == engineFailed)
      outcome.engineFailures.push_back(it->second);
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      outcome.abnormalEnds.push_back(it->second);
    running.erase(it);
  };
  std::fflush(nullptr);
  for (uint32_t seed = 1; seed <= count; ++seed) {
    while (running.size() >= parallel)
      reapOne();
    const pid_t child = fork();
    if (child == 0) {
      SetMessageHook([](int, const QString&) { return int(mbOk); });
      _exit(run(seed) != 0 ? engineFailed : 0);
    }
    if (child < 0) {
      outcome.abnormalEnds.push_back(seed);
      continue;
    }
    running[child] = seed;
  }
  while (!running.empty())
    reapOne();
  std::sort(outcome.engineFailures.begin(), outcome.engineFailures.end());
  std::sort(outcome.abnormalEnds.begin(), outcome.abnormalEnds.end());
  return outcome;
}

void PrintSeeds(const char* what, const std::vector<uint32_t>& seeds)
{
  std::printf("  %zu %s", seeds.size(), what);
  for (size_t i = 0; i < seeds.size() && i < 20; ++i)
    std::printf("%s%u", i ? ", " : " (seeds ", seeds[i]);
  std::printf("%s\n", seeds.empty() ? "" : seeds.size() > 20 ? ", ...)" : ")");
}

void PrintSweep(const char* generator, uint32_t count, const tSweepOutcome& outcome)
{
  std::printf("%s: %zu of %u seeds ended in an abort or an engine failure\n", generator,
              outcome.engineFailures.size() + outcome.abnormalEnds.size(), count);
  PrintSeeds("engine failures", outcome.engineFailures);
  PrintSeeds("aborts or crashes", outcome.abnormalEnds);
}

} // namespace

// Shapes wholly beyond the outline's box are dropped without their subtraction, the
// jitter moving on as if they had been subtracted: the seeded runs, whose shapes reach
// a tenth of the outline beyond it on every side, must end as with every shape
// subtracted.
// So must the runs whose caller passes over those shapes by their count without making
// them, with far shapes dropped or subtracted, among the first subtractions too.
TEST(PolygonEngine, DroppingFarShapesKeepsTheResult)
{
  int passedOver = 0, passedOverEarly = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    cPolygonEngine::SetFarShapeSkipping(false);
    tRunOutcome reference;
    const uint64_t referenceHash = SeededEngineRun(seed, &reference);
    tRunOutcome passedWithout;
    EXPECT_EQ(SeededEngineRun(seed, &passedWithout, true), referenceHash) << "seed " << seed << ", passed over";
    cPolygonEngine::SetFarShapeSkipping(true);
    tRunOutcome dropped;
    EXPECT_EQ(SeededEngineRun(seed, &dropped), referenceHash) << "seed " << seed;
    EXPECT_EQ(dropped.failure, reference.failure) << "seed " << seed;
    EXPECT_EQ(dropped.result.size(), reference.result.size()) << "seed " << seed;
    tRunOutcome passed;
    EXPECT_EQ(SeededEngineRun(seed, &passed, true), referenceHash) << "seed " << seed << ", dropped and passed over";
    EXPECT_EQ(passed.failure, reference.failure) << "seed " << seed;
    passedOver += passed.passedOver;
    passedOverEarly += passed.passedOverEarly;
  }
  EXPECT_GT(passedOver, 24);
  EXPECT_GT(passedOverEarly, 0);
}

// The box tests of the rings a query meets, four edge lines at a time in the wide
// registers or two at a time, give the same answers, so the seeded runs, the wiring runs
// and the benchmark's convex shapes end vertex for vertex alike.
TEST(PolygonEngine, WideAndNarrowBoxTestsKeepTheResult)
{
  const auto convexRun = [](uint32_t seed) {
    const int32_t width = kBenchmarkBoardWidth / 8, height = kBenchmarkBoardHeight / 8;
    const std::vector<tContourList> shapes = RandomBoardShapes(seed, width, height, 300);
    tContourList board(NewContour(6));
    board->SetRectangle(0, 0, width, height);
    cPolygonEngine engine;
    engine.Create(board.get(), true, true);
    for (const tContourList& shape : shapes)
      engine.Subtract(shape.get());
    tContourList result(engine.TakeResult(true, 0, 0, 0));
    tEngineHash hash;
    hash.Mix(result.get());
    return hash.value;
  };
  const bool wide = cPolygonEngine::SetWideLaneUse(true);
  if (!wide)
    std::printf("the processor has no wide registers: both runs take two lines at a time\n");
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    cPolygonEngine::SetWideLaneUse(false);
    const uint64_t narrowSeeded = SeededEngineRun(seed);
    const uint64_t narrowWiring = seed <= 2 ? SeededWiringRun(seed) : 0;
    const uint64_t narrowConvex = convexRun(seed);
    cPolygonEngine::SetWideLaneUse(true);
    EXPECT_EQ(SeededEngineRun(seed), narrowSeeded) << "seed " << seed;
    if (seed <= 2)
      EXPECT_EQ(SeededWiringRun(seed), narrowWiring) << "wiring seed " << seed;
    EXPECT_EQ(convexRun(seed), narrowConvex) << "convex seed " << seed;
  }
  cPolygonEngine::SetWideLaneUse(true);
}

// Subtract takes as shapes the contours of three distinct corners or more; passing
// over that many far shapes leaves the set as subtracting them does, before the set
// enters its index and after, and the shapes after them cut it alike.
TEST(PolygonEngine, PassingOverCountsTheShapesSubtractTakes)
{
  const tTestContour far1 = EngineRect(5000, 5000, 5100, 5100);
  const struct {
    const char* name;
    std::vector<tTestContour> list;
    int shapes;
  } cases[] = {
      {"one square", {far1}, 1},
      {"a triangle and a square", {{{{6000, 6000}, {6000, 6100}, {6100, 6000}}}, far1}, 2},
      {"a single point", {{{{7000, 7000}}}}, 0},
      {"an edge", {{{{7000, 7000}, {7100, 7000}}}}, 0},
      {"an edge with its ends repeated", {{{{7000, 7000}, {7000, 7000}, {7100, 7000}, {7100, 7000}}}}, 0},
      {"three corners, one repeated", {{{{7000, 7000}, {7000, 7000}, {7100, 7000}, {7100, 7100}}}}, 1},
      {"a square closing on its first corner twice", {{{{0, 0}, {0, 100}, {100, 100}, {0, 0}, {0, 0}}}, far1}, 2},
      {"a point, an edge and a square", {{{{7000, 7000}}}, {{{7000, 7000}, {7100, 7000}}}, far1}, 1},
  };
  // Shifted, so the first contour of each list lies wholly beyond the outline.
  const auto shifted = [](tTestContour c) {
    for (tPoint& p : c.points) {
      p.x += 10000;
      p.y += 10000;
    }
    return c;
  };
  const tTestContour near = EngineRect(300, 300, 700, 700);
  for (const auto& c : cases) {
    std::vector<tTestContour> far;
    for (const tTestContour& contour : c.list)
      far.push_back(shifted(contour));
    const tContourList list = MakeContourList(far);
    EXPECT_EQ(cPolygonEngine::CountSubtractedShapes(list.get()), c.shapes) << c.name;
    for (int before = 0; before <= 12; before += 12) {
      // Before the set enters its index and after.
      tContourList outline(NewContour(6));
      outline->SetRectangle(0, 0, 1000, 1000);
      cPolygonEngine subtracted, passed;
      subtracted.Create(outline.get(), true, true);
      passed.Create(outline.get(), true, true);
      for (int k = 0; k < before; ++k) {
        const tTestContour hole = EngineRect(20 + 60 * k, 20, 60 + 60 * k, 60);
        EngineSubtract(subtracted, hole);
        EngineSubtract(passed, hole);
      }
      subtracted.Subtract(list.get());
      passed.PassOverFarShapes(cPolygonEngine::CountSubtractedShapes(list.get()));
      EngineSubtract(subtracted, near);
      EngineSubtract(passed, near);
      const std::vector<tEngineContour> expected = EngineTakeAll(subtracted), got = EngineTakeAll(passed);
      ASSERT_EQ(got.size(), expected.size()) << c.name << ", " << before << " holes before";
      EXPECT_EQ(got.size(), size_t(before + 2)) << c.name << ": the outline, its holes and the near square";
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].flags, expected[k].flags) << c.name << ", " << before << " holes before, contour " << k;
        EXPECT_EQ(got[k].points, expected[k].points) << c.name << ", " << before << " holes before, contour " << k;
      }
    }
  }
}

// A contour of fewer than three distinct corners is no shape: subtracting it leaves the
// set as it is and moves the jitter on by nothing, so that the shapes after it are
// displaced as without it. A shallow edge shows the jitter: its cut of the outline's
// edge moves by hundreds of times the displacement.
TEST(PolygonEngine, ContoursOfFewerThanThreeCornersMoveNothing)
{
  const tTestContour shallow{{{100, -1}, {900, 1}, {900, -100}}};
  const struct {
    const char* name;
    std::vector<tTestContour> list;
  } cases[] = {
      {"a single point", {{{{500, 500}}}}},
      {"an edge", {{{{400, 500}, {600, 500}}}}},
      {"an edge with its ends repeated", {{{{400, 500}, {400, 500}, {600, 500}, {600, 500}}}}},
      {"an edge there and back", {{{{400, 500}, {600, 520}, {400, 500}}}}},
      {"a point, an edge and a point", {{{{500, 500}}}, {{{400, 500}, {600, 500}}}, {{{300, 300}}}}},
  };
  for (int before = 0; before <= 12; before += 12) {
    const auto run = [before, &shallow](const std::vector<tTestContour>* first) {
      tContourList outline(NewContour(6));
      outline->SetRectangle(0, 0, 1000, 1000);
      cPolygonEngine engine;
      engine.Create(outline.get(), true, true);
      for (int k = 0; k < before; ++k)
        EngineSubtract(engine, EngineRect(20 + 60 * k, 920, 60 + 60 * k, 960));
      if (first) {
        const tContourList list = MakeContourList(*first);
        engine.Subtract(list.get());
      }
      EngineSubtract(engine, shallow);
      return EngineTakeAll(engine);
    };
    const std::vector<tEngineContour> expected = run(nullptr);
    // A shape subtracted first moves the shallow cut.
    const std::vector<tTestContour> square{EngineRect(20, 20, 60, 60)};
    const std::vector<tEngineContour> moved = run(&square);
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(moved.empty());
    EXPECT_NE(moved.front().points, expected.front().points) << before << " holes before";
    for (const auto& c : cases) {
      const std::vector<tEngineContour> got = run(&c.list);
      ASSERT_EQ(got.size(), expected.size()) << c.name << ", " << before << " holes before";
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].flags, expected[k].flags) << c.name << ", " << before << " holes before, contour " << k;
        EXPECT_EQ(got[k].points, expected[k].points) << c.name << ", " << before << " holes before, contour " << k;
      }
    }
  }
}

// Long rings are chunked for the walks and point tests that pass over far runs; the
// others keep their box alone.
TEST(PolygonEngine, ARingIsChunkedFromThreeChunksOfNodesOn)
{
  std::mt19937 random(298);
  std::uniform_int_distribution<int32_t> coordinate(-100000, 100000);
  for (const size_t n : {3, 4, 31, 32, 33, 63, 64, 65, 66, 95, 96, 97, 200}) {
    std::vector<cEngineNode> nodes(n);
    for (size_t i = 0; i < n; ++i) {
      nodes[i].x = coordinate(random);
      nodes[i].y = coordinate(random);
      nodes[i].next = &nodes[(i + 1) % n];
    }
    cEngineRing ring;
    ring.first = &nodes[0];
    polygon_engine::ComputeBox(&ring);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const cEngineNode& node : nodes) {
      minX = std::min(minX, node.x);
      minY = std::min(minY, node.y);
      maxX = std::max(maxX, node.x);
      maxY = std::max(maxY, node.y);
    }
    EXPECT_EQ(ring.minX, minX) << n;
    EXPECT_EQ(ring.minY, minY) << n;
    EXPECT_EQ(ring.maxX, maxX) << n;
    EXPECT_EQ(ring.maxY, maxY) << n;
    const size_t chunks = (n + 31) / 32;
    EXPECT_EQ(ring.chunked, chunks >= 3) << n;
    ASSERT_EQ(ring.chunks.size(), chunks >= 3 ? chunks : 0) << n;
    size_t at = 0;
    for (const cEngineChunk& chunk : ring.chunks) {
      EXPECT_EQ(chunk.first, &nodes[at]) << n;
      // Each chunk's box holds its nodes and the node after it.
      for (size_t k = 0; k <= chunk.count; ++k) {
        const cEngineNode& node = nodes[(at + k) % n];
        EXPECT_TRUE(node.x >= chunk.minX && node.x <= chunk.maxX && node.y >= chunk.minY && node.y <= chunk.maxY)
            << n << " node " << at + k;
      }
      at += chunk.count;
      EXPECT_EQ(chunk.last, &nodes[at - 1]) << n;
    }
    EXPECT_EQ(at, ring.chunks.empty() ? 0 : n) << n;
  }
}

TEST(PolygonEngine, StartingOutlineValidation)
{
  const struct {
    const char* name;
    std::vector<tTestContour> outline;
    bool validate;
    bool invalid;
    tPoint first, second;
    // Unvalidated, a ring that holds no area is no outline: nothing to subtract from.
    bool empty = false;
  } cases[] = {
      {"two contours", {Square(0, 0, 100), Square(200, 0, 100)}, false, true, {100, 0}, {100, 0}},
      {"two contours validated", {Square(0, 0, 100), Square(200, 0, 100)}, true, true, {100, 0}, {100, 0}},
      {"spike", {{{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, 0}}}}, true, true, {200, 0}, {200, 0}},
      {"crossing", {{{{0, 0}, {300, 100}, {300, 0}, {0, 200}}}}, true, true, {0, 0}, {300, 100}},
      // A vertex on an edge: the error is the shorter of the two edges that touch.
      {"edge touching a vertex", {{{{0, 0}, {0, 100}, {50, 0}, {100, 100}, {100, 0}}}}, true, true, {100, 0}, {0, 0}},
      {"short edges at a vertex on a long edge",
       {{{{0, 0}, {0, 100}, {45, 5}, {50, 0}, {55, 5}, {100, 100}, {100, 0}}}},
       true,
       true,
       {45, 5},
       {50, 0}},
      {"plain square", {Square(0, 0, 100)}, true, false, {}, {}},
      {"counter-clockwise", {EngineReversed(Square(0, 0, 100))}, true, false, {}, {}},
      {"crossing unvalidated", {{{{0, 0}, {300, 100}, {300, 0}, {0, 200}}}}, false, false, {}, {}},
      {"one point unvalidated", {{{{5, 5}}}}, false, false, {}, {}, true},
      {"one edge unvalidated", {{{{0, 0}, {100, 0}}}}, false, false, {}, {}, true},
      {"straight run unvalidated", {{{{0, 0}, {100, 0}, {200, 0}}}}, false, false, {}, {}, true},
      {"flat run back and forth unvalidated", {{{{0, 0}, {100, 0}, {200, 0}, {100, 0}}}}, false, false, {}, {}, true},
  };
  for (const auto& c : cases) {
    tContourList list = MakeContourList(c.outline);
    cPolygonEngine engine;
    engine.Create(list.get(), c.validate, false);
    tPoint first, second;
    EXPECT_EQ(engine.GetError(first, second), c.invalid) << c.name;
    EXPECT_EQ(engine.IsEmpty(), c.invalid || c.empty) << c.name;
    if (c.empty) {
      EXPECT_FALSE(engine.HasFailed()) << c.name;
      EXPECT_TRUE(EngineTakeAll(engine).empty()) << c.name;
      EXPECT_FALSE(engine.HasFailed()) << c.name << ": " << engine.GetFailureText().toStdString();
    }
    if (!c.invalid)
      continue;
    // The ends of the shorter edge, in the order the (possibly reversed) ring has them.
    EXPECT_TRUE((first == c.first && second == c.second) || (first == c.second && second == c.first))
        << c.name << ": (" << first.x << "," << first.y << ") (" << second.x << "," << second.y << ")";
    EXPECT_TRUE(EngineTakeAll(engine).empty()) << c.name;
  }
}

TEST(PolygonEngine, ValidationJoinsStraightRunsAndTurnsOutlinesClockwise)
{
  const struct {
    const char* name;
    tTestContour outline;
  } cases[] = {
      {"midpoint on an edge", {{{100, 0}, {50, 0}, {0, 0}, {0, 100}, {100, 100}}}},
      {"two midpoints", {{{100, 0}, {70, 0}, {30, 0}, {0, 0}, {0, 100}, {100, 100}}}},
      {"counter-clockwise", EngineReversed(Square(0, 0, 100))},
      {"counter-clockwise with midpoint", EngineReversed({{{100, 0}, {50, 0}, {0, 0}, {0, 100}, {100, 100}}})},
  };
  for (const auto& c : cases) {
    tContourList list = MakeContourList({c.outline});
    cPolygonEngine engine;
    engine.Create(list.get(), true, false);
    const auto result = EngineTakeAll(engine);
    ASSERT_EQ(result.size(), 1u) << c.name;
    EXPECT_EQ(result[0].flags, 3) << c.name;
    EXPECT_EQ(result[0].points.size(), 5u) << c.name;
    EXPECT_TRUE(EngineClockwise(result[0].points)) << c.name;
    EXPECT_DOUBLE_EQ(EngineNetArea(result), 10000) << c.name;
  }
}

TEST(PolygonEngine, SubtractingSquares)
{
  const int32_t big = 1000000;
  const struct {
    const char* name;
    tTestContour shape;
    size_t contours;
    std::vector<int32_t> flags;
    double area;
  } cases[] = {
      {"inside becomes a hole", Square(400000, 400000, 200000), 2, {3, 0}, 1e12 - 4e10},
      {"outside changes nothing", Square(2000000, 0, 200000), 1, {3}, 1e12},
      {"covering empties the set", Square(-100, -100, big + 200), 0, {}, 0},
      {"bite from the edge", EngineRect(-100000, 400000, 200000, 600000), 1, {3}, 1e12 - 4e10},
      {"corner bite", EngineRect(800000, 800000, 1200000, 1200000), 1, {3}, 1e12 - 4e10},
      {"bar across", EngineRect(400000, -100000, 600000, big + 100000), 2, {3, 3}, 1e12 - 2e11},
      {"notch from below", EngineRect(400000, -100000, 600000, 500000), 1, {3}, 1e12 - 1e11},
  };
  for (bool jitter : {false, true})
    for (const auto& c : cases) {
      tContourList outline = MakeContourList({Square(0, 0, big)});
      cPolygonEngine engine;
      engine.Create(outline.get(), true, jitter);
      EngineSubtract(engine, c.shape);
      const auto result = EngineTakeAll(engine);
      ASSERT_EQ(result.size(), c.contours) << c.name << " jitter " << jitter;
      for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].flags, c.flags[i]) << c.name << " " << i;
        EXPECT_EQ(EngineClockwise(result[i].points), c.flags[i] != 0) << c.name << " " << i;
      }
      EXPECT_NEAR(EngineNetArea(result), c.area, jitter ? 2e6 : 1) << c.name;
    }
}

TEST(PolygonEngine, HolesFollowTheOuterContourThatHoldsThem)
{
  // Two pieces, each with a hole of its own.
  tContourList outline = MakeContourList({EngineRect(0, 0, 3000, 1000)});
  cPolygonEngine engine;
  engine.Create(outline.get(), true, false);
  EngineSubtract(engine, EngineRect(1400, -100, 1600, 1100));
  EngineSubtract(engine, EngineRect(200, 200, 800, 800));
  EngineSubtract(engine, EngineRect(2000, 200, 2800, 800));
  const auto result = EngineTakeAll(engine);
  ASSERT_EQ(result.size(), 4u);
  EXPECT_EQ(result[0].flags, 3);
  EXPECT_EQ(result[1].flags, 0);
  EXPECT_EQ(result[2].flags, 3);
  EXPECT_EQ(result[3].flags, 0);
  for (size_t i : {0u, 2u}) {
    tContourList outer = MakeContourList({{std::vector<tPoint>(result[i].points.begin(), result[i].points.end() - 1)}});
    EXPECT_TRUE(outer->ContainsPoint(result[i + 1].points[0].x, result[i + 1].points[0].y, 0, true)) << i;
  }
  EXPECT_DOUBLE_EQ(EngineNetArea(result), 3000.0 * 1000 - 200 * 1000 - 600 * 600 - 800 * 600);
}

TEST(PolygonEngine, AnIslandInAHoleComesBeforeTheRingAroundIt)
{
  // A frame cut out of a square leaves an island inside the square's new hole; a
  // hole in the island belongs to the island, not to the square around both.
  tContourList outline = MakeContourList({EngineRect(0, 0, 1000, 1000)});
  cPolygonEngine engine;
  engine.Create(outline.get(), true, false);
  for (const tTestContour& bar : {EngineRect(200, 200, 800, 300), EngineRect(200, 700, 800, 800),
                                  EngineRect(200, 300, 300, 700), EngineRect(700, 300, 800, 700)})
    EngineSubtract(engine, bar);
  EngineSubtract(engine, EngineRect(450, 450, 550, 550));
  const auto result = EngineTakeAll(engine);
  ASSERT_EQ(result.size(), 4u);
  const auto boxOf = [](const tEngineContour& c) {
    cBox box;
    for (const tPoint& p : c.points)
      box.IncludeCircle(p.x, p.y, 0);
    return box;
  };
  // The island with its hole first, then the square with the frame's hole.
  EXPECT_EQ(result[0].flags, 3);
  EXPECT_EQ(boxOf(result[0]), cBox(300, 300, 700, 700));
  EXPECT_EQ(result[1].flags, 0);
  EXPECT_EQ(boxOf(result[1]), cBox(450, 450, 550, 550));
  EXPECT_EQ(result[2].flags, 3);
  EXPECT_EQ(boxOf(result[2]), cBox(0, 0, 1000, 1000));
  EXPECT_EQ(result[3].flags, 0);
  EXPECT_EQ(boxOf(result[3]), cBox(200, 200, 800, 800));
  EXPECT_DOUBLE_EQ(EngineNetArea(result), 1000.0 * 1000 - 600 * 600 + 400 * 400 - 100 * 100);
}

TEST(PolygonEngine, ManyShapesMatchClipper)
{
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> position(-20000, 1020000);
  std::uniform_int_distribution<int32_t> size(5000, 120000);
  std::uniform_int_distribution<int> angle(0, 4095);
  for (int round = 0; round < 4; ++round) {
    tContourList outline = MakeContourList({Square(0, 0, 1000000)});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, true);
    ClipperLib::Clipper clipper;
    clipper.AddPath({{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}}, ClipperLib::ptSubject, true);
    for (int i = 0; i < 150; ++i) {
      tContourList shape(NewContour(20, 2));
      const int32_t s = size(random);
      shape->SetPadShape(position(random), position(random), s, 0, cRotation(uint16_t(angle(random))), -1,
                         round % 2 ? s / 2 : 0);
      engine.Subtract(shape.get());
      ClipperLib::Path path;
      for (const tPoint& p : ContourPoints(shape.get()))
        path.emplace_back(p.x, p.y);
      path.pop_back();
      clipper.AddPath(path, ClipperLib::ptClip, true);
    }
    ClipperLib::Paths difference;
    clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double expected = 0;
    for (const auto& path : difference)
      expected += ClipperLib::Area(path);
    const auto result = EngineTakeAll(engine);
    EXPECT_NEAR(EngineNetArea(result), expected, 1e-5 * 1e12) << "round " << round;
    size_t outers = 0;
    for (const auto& c : result) {
      EXPECT_EQ(EngineClockwise(c.points), c.flags == 3);
      outers += c.flags == 3;
    }
    size_t clipperOuters = 0;
    for (const auto& path : difference)
      clipperOuters += ClipperLib::Orientation(path);
    EXPECT_EQ(outers, clipperOuters) << "round " << round;
  }
}

// The index sorts out the rings a shape's box meets by the lines of the shape's edges,
// two lines at a time: shapes of an odd number of corners, and long slivers whose boxes
// meet many rings they leave whole, must still give Clipper's difference.
TEST(PolygonEngine, ShapesOfOddCornerCountsAndLongSliversMatchClipper)
{
  // The hashes come from the engine that tested one line at a time.
  const struct {
    int corners;
    uint64_t hash;
  } cases[] = {{3, 0x32d5bcfaea23f437ull}, {5, 0xea46c34381a45ef6ull}, {7, 0xc4682297013072dbull}};
  for (const auto& [corners, hash] : cases) {
    std::mt19937 random(uint32_t(100 + corners));
    std::uniform_int_distribution<int32_t> position(-20000, 1020000);
    std::uniform_int_distribution<int32_t> radius(3000, 40000);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI);
    tContourList outline = MakeContourList({Square(0, 0, 1000000)});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, true);
    ClipperLib::Clipper clipper;
    clipper.AddPath({{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}}, ClipperLib::ptSubject, true);
    // The jitter moves each corner outwards by less than half a unit.
    double perimeter = 0;
    const auto subtract = [&](const tTestContour& shape) {
      EngineSubtract(engine, shape);
      ClipperLib::Path path;
      for (size_t k = 0; k < shape.points.size(); ++k) {
        const tPoint p = shape.points[k], q = shape.points[(k + 1) % shape.points.size()];
        path.emplace_back(p.x, p.y);
        perimeter += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
      }
      clipper.AddPath(path, ClipperLib::ptClip, true);
    };
    for (int i = 0; i < 400; ++i) {
      const int32_t cx = position(random), cy = position(random), r = radius(random);
      const double start = turn(random);
      tTestContour shape;
      // Clockwise: the angle falls from corner to corner.
      for (int k = 0; k < corners; ++k) {
        const double a = start - 2 * M_PI * k / corners;
        shape.points.push_back({cx + int32_t(std::lround(r * std::cos(a))), cy + int32_t(std::lround(r * std::sin(a)))});
      }
      subtract(shape);
      if (i % 8 == 7) {
        // A sliver across a good part of the board, by the rings of the shapes before.
        const int32_t x = position(random), y = position(random);
        subtract({{{x, y}, {x + 600000, y + 350000 + corners}, {x + 600000 + 9000, y + 350000 - 4000}}});
      }
    }
    ClipperLib::Paths difference;
    clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double expected = 0;
    for (const auto& path : difference)
      expected += ClipperLib::Area(path);
    tContourList taken(engine.TakeResult(true, 0, 0, 0));
    EXPECT_FALSE(engine.HasFailed()) << corners << " corners";
    tEngineHash vertices;
    vertices.Mix(taken.get());
    EXPECT_EQ(vertices.value, hash) << corners << " corners: " << std::hex << vertices.value;
    const auto result = EngineContours(taken.get());
    EXPECT_NEAR(EngineNetArea(result), expected, 0.5 * perimeter) << corners << " corners";
    size_t outers = 0;
    for (const auto& c : result) {
      EXPECT_EQ(EngineClockwise(c.points), c.flags == 3);
      outers += c.flags == 3;
    }
    size_t clipperOuters = 0;
    for (const auto& path : difference)
      clipperOuters += ClipperLib::Orientation(path);
    EXPECT_EQ(outers, clipperOuters) << corners << " corners";
    EXPECT_GT(outers, 1u) << corners << " corners";
  }
}

TEST(PolygonEngine, MarkingKeepsConnectedPieces)
{
  // A bar splits the square into a left and a right piece; the left one has a hole.
  const auto make = [](cPolygonEngine& engine) {
    tContourList outline = MakeContourList({EngineRect(0, 0, 3000, 1000)});
    engine.Create(outline.get(), true, false);
    EngineSubtract(engine, EngineRect(1400, -100, 1600, 1100));
    EngineSubtract(engine, EngineRect(200, 200, 800, 800));
  };
  const struct {
    const char* name;
    bool keepUnmarked;
    std::vector<tPoint> marks;
    std::vector<int32_t> flags;
    double area;
  } cases[] = {
      {"left marked", false, {{100, 100}}, {3, 0}, 1400.0 * 1000 - 360000},
      {"right marked", false, {{2000, 500}}, {3}, 1400.0 * 1000},
      {"mark in the hole marks nothing", false, {{500, 500}}, {}, 0},
      {"both marked", false, {{100, 100}, {2000, 500}}, {3, 0, 3}, 2800.0 * 1000 - 360000},
      {"unmarked kept", true, {{2000, 500}}, {1, 0, 3}, 2800.0 * 1000 - 360000},
  };
  for (const auto& c : cases) {
    cPolygonEngine engine;
    make(engine);
    for (const tPoint& p : c.marks)
      engine.MarkPieceAt(p.x, p.y, false, 1);
    const auto result = EngineTakeAll(engine, c.keepUnmarked);
    std::vector<int32_t> flags;
    for (const auto& r : result)
      flags.push_back(r.flags);
    std::vector<int32_t> expected = c.flags;
    std::sort(flags.begin(), flags.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(flags, expected) << c.name;
    EXPECT_DOUBLE_EQ(EngineNetArea(result), c.area) << c.name;
  }
  cPolygonEngine engine;
  make(engine);
  EXPECT_TRUE(engine.MarkPieceAt(100, 100, false, 1));
  EXPECT_FALSE(engine.MarkPieceAt(100, 100, false, 1));
  EXPECT_FALSE(engine.MarkPieceAt(1500, 500, false, 1));
  EXPECT_FALSE(engine.MarkPieceAt(500, 500, false, 1));
}

// One engine that pours one set after another, arranging again between marks, marks
// each set as an engine of its own does: what a mark found in one set tells nothing of
// the next one's rings.
TEST(PolygonEngine, AnEngineUsedAgainMarksAsFreshEnginesDo)
{
  struct tSet {
    tContourList outline;
    std::vector<tContourList> shapes;
    std::vector<tPoint> marks;
  };
  const auto makeSet = [](std::mt19937& random, int32_t width, int32_t height) {
    tSet set;
    set.outline = MakeContourList({EngineRect(0, 0, width, height)});
    std::uniform_int_distribution<int32_t> x(0, width), y(0, height);
    for (int i = 0; i < 120; ++i) {
      const int32_t cx = x(random), cy = y(random);
      if (i % 4 == 0) {
        // Walls across the set cut it into pieces.
        tContourList wall(NewContour(300, 2));
        wall->SetRoundedLine(cx, 0, x(random), height, 3000 + int32_t(random() % 4000), -2);
        set.shapes.push_back(std::move(wall));
      } else {
        set.shapes.push_back(RandomClearanceShape(random, 5, cx, cy, 6000 + int32_t(random() % 20000)));
      }
    }
    // Marks anywhere, some in the clearances, some twice at one place.
    for (int i = 0; i < 24; ++i)
      set.marks.push_back(i % 6 == 5 ? set.marks.back() : tPoint(x(random), y(random)));
    return set;
  };
  const auto pour = [](cPolygonEngine& engine, const tSet& set, bool arrangeBetween, int& found) {
    engine.Create(set.outline.get(), true, true);
    for (const tContourList& shape : set.shapes)
      engine.Subtract(shape.get());
    for (size_t i = 0; i < set.marks.size(); ++i) {
      if (arrangeBetween && i == set.marks.size() / 2)
        engine.Arrange();
      found += engine.MarkPieceAt(set.marks[i].x, set.marks[i].y, i % 3 == 0, int32_t(i % 5), set.marks[i].x,
                                  set.marks[i].y, 9000);
    }
    return EngineTakeAll(engine, false);
  };
  int found = 0, missed = 0, pieces = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const tSet first = makeSet(random, 400000, 250000), second = makeSet(random, 300000, 350000);
    const bool arrange = seed % 2 == 0;
    cPolygonEngine reused;
    int reusedFound = 0, freshFound = 0;
    const auto firstReused = pour(reused, first, arrange, reusedFound);
    const auto secondReused = pour(reused, second, arrange, reusedFound);
    cPolygonEngine freshFirst, freshSecond;
    const auto firstFresh = pour(freshFirst, first, arrange, freshFound);
    const auto secondFresh = pour(freshSecond, second, arrange, freshFound);
    ASSERT_EQ(reusedFound, freshFound) << "seed " << seed;
    for (const auto& [got, expected] : {std::pair(&firstReused, &firstFresh), std::pair(&secondReused, &secondFresh)}) {
      ASSERT_EQ(got->size(), expected->size()) << "seed " << seed;
      for (size_t i = 0; i < got->size(); ++i) {
        EXPECT_EQ((*got)[i].flags, (*expected)[i].flags) << "seed " << seed;
        EXPECT_EQ((*got)[i].points, (*expected)[i].points) << "seed " << seed;
      }
    }
    found += freshFound;
    missed += 2 * int(first.marks.size()) - freshFound;
    pieces += int(firstFresh.size() + secondFresh.size());
  }
  // Marks that found a piece and marks that found none, over sets of many pieces.
  EXPECT_GT(found, 200);
  EXPECT_GT(missed, 200);
  EXPECT_GT(pieces, 400);
}

TEST(PolygonEngine, ContactCircleDropsPiecesWhollyInside)
{
  const struct {
    const char* name;
    int32_t radius;
    bool kept;
  } cases[] = {{"circle around the piece", 2000, false}, {"circle inside the piece", 300, true}};
  for (const auto& c : cases) {
    tContourList outline = MakeContourList({EngineRect(0, 0, 1000, 1000)});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, false);
    EXPECT_TRUE(engine.MarkPieceAt(500, 500, true, 7, 500, 500, c.radius));
    const auto result = EngineTakeAll(engine, false);
    EXPECT_EQ(result.size(), c.kept ? 1u : 0u) << c.name;
  }
  // A second mark of another value connects the piece for good.
  tContourList outline = MakeContourList({EngineRect(0, 0, 1000, 1000)});
  cPolygonEngine engine;
  engine.Create(outline.get(), true, false);
  EXPECT_TRUE(engine.MarkPieceAt(500, 500, true, 7, 500, 500, 2000));
  EXPECT_FALSE(engine.MarkPieceAt(500, 500, true, 7, 500, 500, 2000));
  EXPECT_TRUE(engine.MarkPieceAt(500, 500, true, 8, 500, 500, 2000));
  EXPECT_EQ(EngineTakeAll(engine, false).size(), 1u);
}

TEST(PolygonEngine, HatchFilterDropsPiecesBetweenHatchLines)
{
  const int32_t mm = 320000;
  const int32_t piece = mm / 5;
  const struct {
    const char* name;
    int32_t left, bottom;
    int32_t originX, originY;
    bool kept;
  } cases[] = {
      {"between the lines", mm / 2, mm / 2, 0, 0, false},
      {"across a vertical line", mm - piece / 2, mm / 2, 0, 0, true},
      {"across a horizontal line", mm / 2, 2 * mm - piece / 2, 0, 0, true},
      {"a vertex on a line", mm, mm / 2, 0, 0, true},
      {"negative cell", -mm / 2, -mm / 2, 0, 0, false},
      {"origin moves the line onto it", mm / 2, mm / 2, mm / 2, 0, true},
      {"origin between", mm / 2, mm / 2, mm / 4, mm / 4, false},
  };
  for (const auto& c : cases) {
    tContourList outline = MakeContourList({Square(c.left, c.bottom, piece)});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, false);
    EXPECT_EQ(EngineTakeAll(engine, true, mm, c.originX, c.originY).size(), c.kept ? 1u : 0u) << c.name;
  }
  // Solid (step 0) keeps everything.
  tContourList outline = MakeContourList({Square(mm / 2, mm / 2, piece)});
  cPolygonEngine engine;
  engine.Create(outline.get(), true, false);
  EXPECT_EQ(EngineTakeAll(engine, true, 0, 0, 0).size(), 1u);
}

TEST(PolygonEngine, RemoveRingsInsideEmptiesEnclosedPieces)
{
  tContourList outline = MakeContourList({EngineRect(0, 0, 3000, 1000)});
  cPolygonEngine engine;
  engine.Create(outline.get(), true, false);
  EngineSubtract(engine, EngineRect(1400, -100, 1600, 1100));
  tContourList other = MakeContourList({EngineRect(1500, -500, 3500, 1500)});
  engine.RemoveRingsInside(other.get());
  const auto result = EngineTakeAll(engine);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_DOUBLE_EQ(EngineNetArea(result), 1400.0 * 1000);
}

TEST(PolygonEngine, RemovingRingsKeepsOuterRingsAndHolesAlternating)
{
  // A list that crosses a piece takes some of its rings by their first nodes and not
  // others. Left as they were, the holes of an outer ring that went stood around
  // nothing and the islands of a hole that went lay on the ring around that hole; the
  // next shape across them, or the arrangement, then ended the program. Each case is
  // the smallest form of seeded runs that did so.
  const tTestContour strip = EngineRect(1400, -100, 1600, 1100);
  const std::vector<tTestContour> frame = {EngineRect(200, 200, 800, 300), EngineRect(200, 700, 800, 800),
                                           EngineRect(200, 300, 300, 700), EngineRect(700, 300, 800, 700),
                                           EngineRect(450, 450, 550, 550)};
  const struct {
    const char* name;
    tTestContour outline;
    std::vector<tTestContour> before;  // subtracted before the removal
    tTestContour removal;
    std::vector<tTestContour> after;   // the subtraction that failed
    size_t outers;
    size_t holes;
    double area;
  } cases[] = {
      // Seeds 34 and 169: the arrangement found the hole outside every outer ring.
      {"hole of a going piece",
       EngineRect(0, 0, 3000, 1000), {EngineRect(1000, 400, 1200, 600)}, EngineRect(2500, -100, 3100, 100), {},
       0, 0, 0},
      // Seeds 4, 42, 49, 85, 86, 89, 98, 113, 145, 178 and 187: the trace met a node it
      // had traced already.
      {"hole of a going piece, then a shape across it and the piece beside",
       EngineRect(0, 0, 3000, 1000), {strip, EngineRect(2000, 400, 2200, 600)}, EngineRect(2500, -100, 3100, 100),
       {EngineRect(1000, 450, 2100, 550)}, 1, 0, 1400.0 * 1000 - 400 * 100},
      // Seeds 1663, 6554 and 6696 (of ten thousand): the same, from an island.
      {"island of a going hole, then a shape across it and the outline",
       EngineRect(0, 0, 1000, 1000), frame, EngineRect(790, 790, 810, 810), {EngineRect(-50, 480, 350, 520)},
       1, 1, 1000.0 * 1000 - 100 * 100 - 350 * 40},
      {"hole of a going island", EngineRect(0, 0, 1000, 1000), frame, EngineRect(290, 290, 310, 310), {}, 1, 1,
       1000.0 * 1000 - 600 * 600},
      {"island in the hole of a going outer ring stays", EngineRect(0, 0, 1000, 1000), frame,
       EngineRect(990, -100, 1100, 10), {}, 1, 1, 400.0 * 400 - 100 * 100},
      {"a hole going alone gives its area back", EngineRect(0, 0, 3000, 1000), {EngineRect(2000, 400, 2200, 600)},
       EngineRect(1900, 300, 2300, 700), {}, 1, 0, 3000.0 * 1000},
  };
  for (const auto& c : cases) {
    tContourList outline = MakeContourList({c.outline});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, false);
    for (const tTestContour& shape : c.before)
      EngineSubtract(engine, shape);
    tContourList removal = MakeContourList({c.removal});
    engine.RemoveRingsInside(removal.get());
    for (const tTestContour& shape : c.after)
      EngineSubtract(engine, shape);
    const auto result = EngineTakeAll(engine);
    size_t outers = 0, holes = 0;
    for (const auto& r : result) {
      (r.flags == 3 ? outers : holes) += 1;
      EXPECT_EQ(EngineClockwise(r.points), r.flags == 3) << c.name;
    }
    EXPECT_EQ(outers, c.outers) << c.name;
    EXPECT_EQ(holes, c.holes) << c.name;
    EXPECT_DOUBLE_EQ(EngineNetArea(result), c.area) << c.name;
  }
}

TEST(PolygonEngine, ShapesMeetingRingsAtContactsGiveTheDifference)
{
  // Without jitter a shape can meet a ring exactly: a corner on a corner, a corner on an
  // edge, edges along one line. The side tests and the cuts then disagreed on how the
  // ring passed the shape, and the trace met a node it had traced (error 71) or wrote
  // the shape's corners into the result. Each case is the smallest form of a fuzzer's
  // input; the pieces are counted as they are written (pieces that meet at one point
  // are separate rings, a hole that meets itself at a corner is one), the area is
  // Clipper's for the same difference, to the units the written corners are cut to.
  const struct {
    const char* name;
    std::vector<tPoint> outline;
    std::vector<std::vector<tPoint>> shapes;  // clockwise, subtracted in turn
    int32_t scale;
    size_t outers;
    size_t holes;
  } cases[] = {
      {"a corner on a reflex corner", {{-1, -1}, {-1, 16}, {0, 0}, {16, 0}}, {{{-5, 0}, {-5, 16}, {0, 0}}}, 1000, 2, 0},
      {"a corner on a corner", {{0, 0}, {0, 1}, {3, 1}, {-2, -1}}, {{{-2, -2}, {0, 0}, {1, 0}}}, 1000, 2, 0},
      {"a ring's corner on the shape's edge", {{-1, -1}, {0, 1}, {1, 0}, {2, 0}}, {{{-1, 1}, {3, -1}, {0, -2}}}, 1000, 3, 0},
      {"corners on each other's edges", {{1, 0}, {-1, 4}, {0, 1}, {-1, -1}}, {{{0, -3}, {0, 2}, {4, 0}}}, 1000, 2, 0},
      {"edges along one line from a shared corner", {{0, -2}, {1, 0}, {-1, 3}, {2, 1}}, {{{1, -1}, {1, 0}, {3, 0}}}, 1000, 2, 0},
      {"edges along one line, a corner on an edge", {{3, 0}, {-2, 1}, {0, -2}, {1, 0}}, {{{-2, -2}, {2, 1}, {0, -1}}}, 1000, 3, 0},
      // The shape's corners were written into the result: more area than the outline.
      {"a corner on a corner after two shapes", {{-4, -4}, {-1, -4}, {2, 4}, {-1, -2}},
       {{{-4, -1}, {-4, 4}, {3, 4}}, {{-4, -4}, {-1, -1}, {-2, -3}}, {{-1, -4}, {1, -4}, {3, -2}, {3, 3}}}, 1000, 1, 0},
      // A cut left a corner on the line of a later shape's edge but for rounding; with
      // its neighbour, also on that line, it crossed the line far beyond the edge.
      {"an edge along a shape's line beyond its corner", {{-3, -2}, {3, 3}, {2, 1}},
       {{{-1, 3}, {2, 1}, {3, -3}}, {{-3, 3}, {1, 0}, {3, -3}, {-1, -1}}}, 1, 1, 0},
      // Two holes that meet at a corner make one hole through that corner twice, which
      // was taken for an outer ring by the turn at its leftmost corner.
      {"holes meeting at a corner", {{4, 4}, {-3, 3}, {-1, -4}, {1, 0}},
       {{{0, -1}, {0, 0}, {1, 1}}, {{0, 0}, {0, 1}, {1, 3}}, {{2, 1}, {2, 4}, {4, 3}}}, 100, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scaled = [&c](const std::vector<tPoint>& points) {
      std::vector<tPoint> result;
      for (const tPoint& p : points)
        result.push_back({p.x * c.scale, p.y * c.scale});
      return result;
    };
    const auto path = [](const std::vector<tPoint>& points) {
      ClipperLib::Path result;
      for (const tPoint& p : points)
        result.emplace_back(p.x, p.y);
      return result;
    };
    tContourList outline = MakeContourList({{scaled(c.outline)}});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, false);
    ClipperLib::Clipper clipper;
    clipper.AddPath(path(scaled(c.outline)), ClipperLib::ptSubject, true);
    for (const std::vector<tPoint>& shape : c.shapes) {
      EngineSubtract(engine, {scaled(shape)});
      clipper.AddPath(path(scaled(shape)), ClipperLib::ptClip, true);
    }
    const auto result = EngineTakeAll(engine);
    EXPECT_FALSE(engine.HasFailed()) << engine.GetFailureText().toStdString();
    size_t outers = 0, holes = 0;
    double perimeter = 0;
    for (const auto& r : result) {
      (r.flags == 3 ? outers : holes) += 1;
      EXPECT_EQ(EngineClockwise(r.points), r.flags == 3);
      for (size_t i = 0; i + 1 < r.points.size(); ++i)
        perimeter += std::hypot(double(r.points[i + 1].x) - r.points[i].x, double(r.points[i + 1].y) - r.points[i].y);
    }
    EXPECT_EQ(outers, c.outers);
    EXPECT_EQ(holes, c.holes);
    ClipperLib::Paths difference;
    clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double expected = 0;
    for (const auto& p : difference)
      expected += ClipperLib::Area(p);
    EXPECT_GT(expected, 0);
    EXPECT_NEAR(EngineNetArea(result), expected, perimeter);
  }
}

TEST(PolygonEngine, PointInRingIsAParityTestWithBoundaryChoice)
{
  tContourList outline = MakeContourList({Square(0, 0, 100)});
  cPolygonEngine engine;
  engine.Create(outline.get(), false, false);
  const struct {
    const char* name;
    double x, y;
    int expected;  // 0 outside, 1 inside, 2 on the boundary
  } cases[] = {
      {"middle", 50, 50, 1},        {"outside right", 150, 50, 0},  {"below", 50, -10, 0},
      {"above", 50, 110, 0},        {"vertex", 100, 100, 2},        {"vertical edge", 0, 30, 2},
      {"horizontal edge", 40, 0, 2}, {"top edge", 40, 100, 2},      {"extension of an edge", 0, 150, 0},
      {"below a vertex", 100, -50, 0}, {"fraction inside", 99.5, 0.5, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine.ContainsPoint(c.x, c.y, true), c.expected != 0) << c.name;
    EXPECT_EQ(engine.ContainsPoint(c.x, c.y, false), c.expected == 1) << c.name;
  }
}

// A long ring is tested run by run: runs wholly above or below the point, ending on or
// off its vertical line, with upright edges on that line and slanted ones across it.
TEST(PolygonEngine, PointsAgainstALongRingAgreeWithClipper)
{
  // Square teeth along the top and the bottom, slanted teeth on the right.
  std::vector<tPoint> points{{0, 0}, {0, 100}};
  const int32_t teeth = 40;
  for (int32_t k = 0; k < teeth; ++k)
    for (const tPoint p : {tPoint(20 * k, 150), tPoint(20 * k + 10, 150), tPoint(20 * k + 10, 100),
                           tPoint(20 * k + 20, 100)})
      points.push_back(p);
  for (int32_t k = 0; k < 8; ++k) {
    points.push_back({20 * teeth + 30, 90 - 20 * k});
    points.push_back({20 * teeth, 80 - 20 * k});
  }
  for (int32_t k = teeth; k > 0; --k)
    for (const tPoint p : {tPoint(20 * k, -50), tPoint(20 * k - 10, -50), tPoint(20 * k - 10, 0),
                           tPoint(20 * k - 20, 0)})
      points.push_back(p);
  points.pop_back();
  tContourList outline = MakeContourList({tTestContour{points}});
  ClipperLib::Path path;
  for (const tPoint& p : points)
    path.emplace_back(p.x, p.y);
  for (const bool indexed : {false, true}) {
    cPolygonEngine engine;
    engine.Create(outline.get(), false, false);
    // Shapes far from the ring give the engine its boxes and chunks, and enough of them
    // its index.
    for (int i = 0; i < (indexed ? 12 : 1); ++i)
      EngineSubtract(engine, EngineRect(5000 + 20 * i, 5000, 5010 + 20 * i, 5010));
    int compared = 0;
    for (int32_t x = -5; x <= 20 * teeth + 35; x += 5)
      for (const int32_t y : {-60, -50, -25, 0, 25, 50, 75, 100, 125, 150, 160}) {
        const int where = ClipperLib::PointInPolygon({x, y}, path);
        EXPECT_EQ(engine.ContainsPoint(x, y, true), where != 0) << x << ", " << y << (indexed ? ", indexed" : "");
        EXPECT_EQ(engine.ContainsPoint(x, y, false), where == 1) << x << ", " << y << (indexed ? ", indexed" : "");
        ++compared;
      }
    EXPECT_GT(compared, 1000);
  }
}

TEST(PolygonEngine, ShapesTouchingEdgesAndEachOther)
{
  // Exact contacts: shared edges and vertices, one after the other.
  const struct {
    const char* name;
    std::vector<tTestContour> shapes;
    size_t outers;
    double area;
  } cases[] = {
      {"edge on the outline's edge", {EngineRect(0, 400, 300, 600)}, 1, 1e6 - 6e4},
      {"two halves of a bar", {EngineRect(400, -100, 600, 500), EngineRect(400, 500, 600, 1100)}, 2, 1e6 - 2e5},
      {"holes side by side", {EngineRect(200, 200, 400, 400), EngineRect(400, 200, 600, 400)}, 1, 1e6 - 8e4},
      {"holes corner to corner", {EngineRect(200, 200, 400, 400), EngineRect(400, 400, 600, 600)}, 1, 1e6 - 8e4},
      {"same hole twice", {EngineRect(200, 200, 400, 400), EngineRect(200, 200, 400, 400)}, 1, 1e6 - 4e4},
      {"hole then a bigger one", {EngineRect(300, 300, 400, 400), EngineRect(200, 200, 500, 500)}, 1, 1e6 - 9e4},
      {"corner cut exactly", {EngineRect(500, 500, 1000, 1000)}, 1, 1e6 - 2.5e5},
      {"outline exactly", {EngineRect(0, 0, 1000, 1000)}, 0, 0},
  };
  for (bool jitter : {true, false})
    for (const auto& c : cases) {
      tContourList outline = MakeContourList({Square(0, 0, 1000)});
      cPolygonEngine engine;
      engine.Create(outline.get(), true, jitter);
      for (const tTestContour& shape : c.shapes)
        EngineSubtract(engine, shape);
      const auto result = EngineTakeAll(engine);
      size_t outers = 0;
      for (const auto& r : result)
        outers += r.flags == 3;
      EXPECT_EQ(outers, c.outers) << c.name << " jitter " << jitter;
      // Jittered vertices are truncated toward zero when written: up to one unit
      // along each cut edge.
      EXPECT_NEAR(EngineNetArea(result), c.area, jitter ? 1500 : 0.5) << c.name << " jitter " << jitter;
    }
}

// A set gone astray is reported to the caller, never the end of the program: the engine
// gives up what it held, later calls change nothing, and Create starts afresh.
TEST(PolygonEngine, HoleOutsideEveryOuterContourIsReportedAndTheEngineGoesOn)
{
  cMessageAnswers answers;
  // Unvalidated, a counter-clockwise outline stays a hole with nothing around it.
  const tContourList outline = MakeContourList({EngineReversed(Square(0, 0, 100))});
  const tContourList inner = MakeContourList({Square(20, 20, 10)});
  cPolygonEngine engine;
  // Arranged when the result is taken, and when marking begins.
  for (const bool marking : {false, true}) {
    SCOPED_TRACE(marking ? "marking" : "taking the result");
    engine.Create(outline.get(), false, false);
    EXPECT_FALSE(engine.HasFailed());
    if (marking) {
      EXPECT_FALSE(engine.MarkPieceAt(50, 50, false, 1));
    }
    tContourList result(engine.TakeResult(true, 0, 0, 0));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->IsTerminator());
    EXPECT_TRUE(engine.HasFailed());
    EXPECT_EQ(engine.GetFailureCode(), 73);
    EXPECT_EQ(engine.GetFailureText().toStdString(), "Internal polygon error 73");
    tPoint first, second;
    EXPECT_FALSE(engine.GetError(first, second)) << "the outline was not invalid";
    engine.Subtract(inner.get());
    engine.RemoveRingsInside(inner.get());
    EXPECT_FALSE(engine.MarkPieceAt(50, 50, false, 1));
    EXPECT_TRUE(engine.IsEmpty());
    EXPECT_FALSE(engine.ContainsPoint(50, 50, true));
    EXPECT_TRUE(EngineTakeAll(engine).empty());
    EXPECT_EQ(engine.GetFailureCode(), 73);
  }
  // The same engine takes a new outline as if nothing had happened.
  const tContourList valid = MakeContourList({Square(0, 0, 100)});
  engine.Create(valid.get(), true, false);
  engine.Subtract(inner.get());
  EXPECT_FALSE(engine.HasFailed());
  EXPECT_TRUE(engine.GetFailureText().isEmpty());
  const auto result = EngineTakeAll(engine);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].flags, 3);
  EXPECT_EQ(result[1].flags, 0);
  EXPECT_DOUBLE_EQ(EngineNetArea(result), 10000 - 100);
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
}

// These seeds once ended the program from a rebuild's trace or from arranging. Each now
// writes a sound result, or reports the failure with an empty result, and the next
// runs on.
TEST(PolygonEngine, RunsThatOnceEndedTheProgramEndWithAResultOrAReport)
{
  cMessageAnswers answers;
  for (const uint32_t seed : {4u, 34u, 42u, 49u, 85u, 86u, 89u, 98u, 113u, 145u, 169u, 178u, 187u}) {
    SCOPED_TRACE(seed);
    tRunOutcome outcome;
    SeededEngineRun(seed, &outcome);
    if (outcome.failure != 0) {
      EXPECT_TRUE(outcome.failure == 71 || outcome.failure == 72 || outcome.failure == 73) << outcome.failure;
      EXPECT_TRUE(outcome.text.startsWith(QStringLiteral("Internal polygon error %1").arg(outcome.failure)))
          << outcome.text.toStdString();
      EXPECT_TRUE(outcome.result.empty());
      continue;
    }
    for (const tEngineContour& c : outcome.result) {
      EXPECT_GE(c.points.size(), 4u);
      EXPECT_EQ(c.points.front(), c.points.back());
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join("|").toStdString();
}

TEST(PolygonEngine, EnginesOnWorkerThreadsAgreeWithTheMainThread)
{
  // Each run builds its shapes and subtracts them in an engine of its own.
  const auto run = [](unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> position(0, 1000000);
    std::uniform_int_distribution<int> angle(0, 4095);
    tContourList outline = MakeContourList({Square(0, 0, 1000000)});
    cPolygonEngine engine;
    engine.Create(outline.get(), true, true);
    for (int i = 0; i < 200; ++i) {
      tContourList shape(NewContour(300, 2));
      if (i % 2)
        shape->SetCircle(position(random), position(random), 60000, -1, 0, 0);
      else
        shape->SetPadShape(position(random), position(random), 50000, 0, cRotation(uint16_t(angle(random))), -1);
      engine.Subtract(shape.get());
    }
    tContourList result(engine.TakeResult(true, 0, 0, 0));
    return EngineContours(result.get());
  };
  std::vector<std::vector<tEngineContour>> expected;
  for (unsigned seed = 1; seed <= 4; ++seed)
    expected.push_back(run(seed));
  std::vector<std::vector<tEngineContour>> threaded(4);
  std::vector<std::thread> workers;
  for (unsigned seed = 1; seed <= 4; ++seed)
    workers.emplace_back([&, seed] { threaded[seed - 1] = run(seed); });
  for (std::thread& worker : workers)
    worker.join();
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(threaded[i].size(), expected[i].size()) << i;
    for (size_t k = 0; k < expected[i].size(); ++k) {
      EXPECT_EQ(threaded[i][k].flags, expected[i][k].flags);
      EXPECT_EQ(threaded[i][k].points, expected[i][k].points);
    }
  }
}

TEST(PolygonEngine, SeededRunsKeepTheirOutputVertexForVertex)
{
  // Pours are compared and written vertex for vertex, so the engine's results must not
  // move when its workings change: these hashes come from the engine as it was before
  // it indexed its rings, chunked long rings and walked only the edges near a shape.
  const struct {
    uint32_t seed;
    uint64_t hash;
  } cases[] = {
      {1, 0x52baa829ff32f636ull},  // L outline, marks, unmarked pieces kept
      {2, 0x9fae4826a3a0fafdull},  // round outline
      {3, 0x355f521d0c062c69ull},  // rectangle, marks, hatch
      {5, 0x726341a2cf28e913ull},  // round outline, marks, unmarked pieces kept
      {6, 0x014fe9870a00287aull},  // rectangle
      {7, 0x3b252989683b84a2ull},  // L outline, marks, hatch
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeededEngineRun(c.seed), c.hash) << "seed " << c.seed;
}

TEST(PolygonEngine, SeededWiringRunsKeepTheirOutputVertexForVertex)
{
  // Long wires pass by many rings they leave whole, which the engine may then keep
  // without walking them; the hashes come from the engine that walked every one.
  const struct {
    uint32_t seed;
    uint64_t hash;
  } cases[] = {
      {1, 0xf6c6770d00f69d60ull},  // unmarked pieces dropped
      {2, 0x59cfc32bcee25011ull},  // unmarked pieces kept
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeededWiringRun(c.seed), c.hash) << "seed " << c.seed;
}

// Not a normal test: ten thousand seeds of the seeded run and of the benchmark's convex
// shapes, each in a child process, with how many of them ended in an abort or in a
// failure the engine reported.
TEST(PolygonEngineSweep, DISABLED_TenThousandSeedsOfEachGeneratorEndWithoutAbort)
{
  const uint32_t count = 10000;
  const tSweepOutcome seeded = SweepSeeds(count, [](uint32_t seed) {
    tRunOutcome outcome;
    SeededEngineRun(seed, &outcome);
    return outcome.failure;
  });
  PrintSweep("seeded engine runs", count, seeded);
  const tSweepOutcome convex = SweepSeeds(count, ConvexShapeRun);
  PrintSweep("convex board shapes", count, convex);
  for (const tSweepOutcome* outcome : {&seeded, &convex}) {
    EXPECT_TRUE(outcome->engineFailures.empty());
    EXPECT_TRUE(outcome->abnormalEnds.empty());
  }
}

TEST(PolygonEngine, RingsKeptAsTidyHoldNoRepeatedNodes)
{
  // A shape put back exactly where it touches leaves nodes at their neighbours' places,
  // which only a cleanup joins; a ring a rebuild keeps as needing none must have none,
  // in the list and once indexed.
  const struct {
    const char* name;
    std::vector<tTestContour> shapes;
  } cases[] = {
      {"edge on the outline's edge", {EngineRect(0, 400, 300, 600)}},
      {"two halves of a bar", {EngineRect(400, -100, 600, 500), EngineRect(400, 500, 600, 1100)}},
      {"holes side by side", {EngineRect(200, 200, 400, 400), EngineRect(400, 200, 600, 400)}},
      {"holes corner to corner", {EngineRect(200, 200, 400, 400), EngineRect(400, 400, 600, 600)}},
      {"same hole twice", {EngineRect(200, 200, 400, 400), EngineRect(200, 200, 400, 400)}},
      {"corner cut exactly", {EngineRect(500, 500, 1000, 1000)}},
      {"bites meeting at a corner", {EngineRect(-100, -100, 500, 500), EngineRect(500, 500, 1100, 1100)}},
  };
  for (int before : {0, 12})
    for (const auto& c : cases) {
      tContourList outline = MakeContourList({Square(0, 0, 1000)});
      cPolygonEngine engine;
      engine.Create(outline.get(), true, false);
      // Shapes far beyond the outline, which only move the engine into its index.
      for (int i = 0; i < before; ++i)
        EngineSubtract(engine, EngineRect(5000 + 100 * i, 5000, 5050 + 100 * i, 5050));
      for (size_t k = 0; k < c.shapes.size(); ++k) {
        EngineSubtract(engine, c.shapes[k]);
        EXPECT_TRUE(engine.TidyRingsAreTidy()) << c.name << " shape " << k << " after " << before;
      }
    }
}

TEST(PolygonEngineJitter, QuickTrigonometryStaysWithinItsSlackOfTheLibrarys)
{
  // The jitter's displacements are taken from these only where no error below the slack
  // can change a corner's bits, so their error must lie far below it: a hundredth.
  std::mt19937_64 random(298);
  std::uniform_real_distribution<double> coordinate(-2e9, 2e9);
  std::uniform_int_distribution<int32_t> small(-3, 3);
  double worstHeading = 0, worstSine = 0;
  for (int i = 0; i < 200000; ++i) {
    // Edge vectors of every size and way, some level, upright or at 45 degrees.
    double x = coordinate(random), y = coordinate(random);
    switch (i % 8) {
    case 0: y = 0; break;
    case 1: x = 0; break;
    case 2: y = x; break;
    case 3: y = -x; break;
    case 4: x = small(random); y = std::ldexp(y, -40); break;
    case 5: x *= 1e-12; break;
    default: break;
    }
    const double heading = polygon_engine::QuickAtan2(y, x);
    worstHeading = std::max(worstHeading, std::fabs(heading - std::atan2(y, x)));
    if (x == 0 || y == 0) {
      EXPECT_EQ(std::signbit(heading), std::signbit(std::atan2(y, x))) << x << " " << y;
      EXPECT_EQ(heading, std::atan2(y, x)) << x << " " << y;
    }
    const double angle = std::uniform_real_distribution<double>(-2 * M_PI - 0.01, M_PI + 0.01)(random);
    double sine = 0, cosine = 0;
    polygon_engine::QuickSinCos(angle, sine, cosine);
    worstSine = std::max({worstSine, std::fabs(sine - std::sin(angle)), std::fabs(cosine - std::cos(angle))});
  }
  EXPECT_LT(worstHeading, polygon_engine::kQuickJitterSlack / 100);
  EXPECT_LT(worstSine, polygon_engine::kQuickJitterSlack / 100);
}

TEST(PolygonEngineJitter, CornerMovesByNormalsStayWithinTheSlackOfTheLibrarys)
{
  // A corner's move from its edges' normals is taken where no error below the slack can
  // change its bits, so it must lie far within it of the move the library's headings
  // give, at every size, way and turn it answers for; it may decline only corners that
  // turn nearly back.
  std::mt19937_64 random(2980);
  std::uniform_real_distribution<double> unit(0, 1);
  const double turns[] = {0, 1e-9, 0.001, 0.1, 0.5, 1, M_PI / 4, M_PI / 2, 2, 2.5, 3, 3.05, 3.1,
                          M_PI - 0.07, M_PI - 0.06, M_PI - 0.01, M_PI - 1e-4, M_PI - 1e-7, M_PI - 1e-10};
  double worst = 0;
  int declined = 0, taken = 0;
  for (int i = 0; i < 40000; ++i) {
    // Lengths from a thousandth of a unit to the widest board, some edges level,
    // upright or at 45 degrees.
    const double length = std::pow(10.0, -3 + 12.5 * unit(random));
    double heading = (2 * unit(random) - 1) * M_PI;
    if (i % 5 == 0)
      heading = (int(8 * unit(random)) - 4) * M_PI / 4;
    const double turn = turns[size_t(i) % std::size(turns)] * (i % 2 ? 1 : -1);
    const double inX = length * std::cos(heading), inY = length * std::sin(heading);
    const double outLength = std::pow(10.0, -3 + 12.5 * unit(random));
    const double outX = outLength * std::cos(heading + turn), outY = outLength * std::sin(heading + turn);
    const double amount = 0.4 * unit(random);
    double libraryX = 0, libraryY = 0, quickX = 0, quickY = 0;
    polygon_engine::CornerMoveByHeadings(std::atan2(inY, inX), std::atan2(outY, outX), amount, libraryX, libraryY);
    const bool quick = polygon_engine::QuickCornerMove(inX, inY, outX, outY, amount, quickX, quickY);
    if (std::fabs(turn) <= M_PI - 0.07) {
      EXPECT_TRUE(quick) << "turn " << turn << " length " << length;
    } else if (std::fabs(turn) >= M_PI - 0.01) {
      EXPECT_FALSE(quick) << "turn " << turn << " length " << length;
    }
    if (!quick) {
      ++declined;
      continue;
    }
    ++taken;
    worst = std::max({worst, std::fabs(quickX - libraryX), std::fabs(quickY - libraryY)});
  }
  EXPECT_LT(worst, polygon_engine::kQuickJitterSlack / 100);
  EXPECT_GT(taken, 25000);
  EXPECT_GT(declined, 4000);
}

TEST(PolygonEngineJitter, ASumIsSureOnlyFarFromTheHalfwayPointsBesideIt)
{
  const double slack = polygon_engine::kQuickJitterSlack;
  const double spacing = std::ldexp(1.0, 23 - 52);  // between doubles from 2^23 to 2^24
  const double at = 10000001;
  const struct {
    const char* name;
    double coordinate;
    double move;
    bool sure;
  } cases[] = {
      {"a quarter of the spacing off", at, 0.25 * spacing, true},
      {"a move well within the spacing", at, 0.3125, true},
      {"half the spacing less twice the slack", at, 0.5 * spacing - 2 * slack, true},
      {"half the spacing less half the slack", at, 0.5 * spacing - 0.5 * slack, false},
      {"half the spacing", at, 0.5 * spacing, false},
      {"beyond half, within the slack", at, 0.5 * spacing + 0.5 * slack, false},
      {"below, within the slack of half", at, -0.5 * spacing + 0.5 * slack, false},
      {"a sum that is a power of two", 8388607, 1.0, false},
      {"a sum near zero", 1e-3, 2e-3, false},
      {"a sum of zero", 0.25, -0.25, false},
  };
  for (const auto& c : cases) {
    double sum = 0;
    EXPECT_EQ(polygon_engine::JitterSumIsSure(c.coordinate, c.move, sum), c.sure) << c.name;
    EXPECT_EQ(sum, c.coordinate + c.move) << c.name;
    if (c.sure)
      for (const double other : {c.move - 0.99 * slack, c.move + 0.99 * slack})
        EXPECT_EQ(c.coordinate + other, sum) << c.name;
  }
}
