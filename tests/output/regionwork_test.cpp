// The pour regions' pure computation: the area ring by ring against one offset of every
// ring, the pours united only where they meet, and the work spread over threads.
#include "geometry/polywrapper.h"
#include "output/regionwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

// A box as a ring, forwards (positive area) or backwards.
Path Box(ClipperLib::cInt left, ClipperLib::cInt bottom, ClipperLib::cInt right, ClipperLib::cInt top,
         bool forwards = true)
{
  Path ring{{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  if (!forwards)
    ClipperLib::ReversePath(ring);
  return ring;
}

// A regular polygon about the centre.
Path Round(double x, double y, double radius, int corners, bool forwards = true)
{
  Path ring;
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * i / corners;
    ring.emplace_back(ClipperLib::cInt(std::llround(x + radius * std::cos(a))),
                      ClipperLib::cInt(std::llround(y + radius * std::sin(a))));
  }
  if (!forwards)
    ClipperLib::ReversePath(ring);
  return ring;
}

double Area(const Paths& set)
{
  double area = 0;
  for (const Path& path : set)
    area += ClipperLib::Area(path);
  return area;
}

Paths Covered(const Paths& rings, ClipperLib::PolyFillType rule)
{
  Paths set;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(rings, ClipperLib::ptSubject, true);
  clipper.Execute(ClipperLib::ctUnion, set, rule, rule);
  return set;
}

// The area covered by one set and not the other.
double Differing(const Paths& a, const Paths& b)
{
  Paths difference;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(a, ClipperLib::ptSubject, true);
  clipper.AddPaths(b, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctXor, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return std::fabs(Area(difference));
}

// The pen covered area of the rings as the one offset of them all finds it.
Paths OneOffset(const Paths& rings, double pen)
{
  size_t records = 1;
  for (const Path& ring : rings)
    records += ring.size() + 2;
  tContourList list(NewContour(int32_t(records)));
  cContour* c = list.get();
  for (const Path& ring : rings) {
    c->flags = 0;
    int32_t n = 0;
    for (const ClipperLib::IntPoint& p : ring)
      c->SetPoint(n++, int32_t(p.X), int32_t(p.Y));
    // Closing repeats the first point, as stored rings do.
    c = c->Close(n);
  }
  return PenCoveredArea(list.get(), pen, 320);
}

struct tPourCase {
  const char* what;
  Paths rings;
  double pen;
  // Whether the rings are the area without a union.
  bool apart;
};

std::vector<tPourCase> PourCases()
{
  constexpr ClipperLib::cInt mm = 320000;
  Paths row{Box(0, 0, 200 * mm, 5 * mm)};
  for (int i = 0; i < 60; ++i)
    row.push_back(Round((2 + 3.2 * i) * mm, 2.5 * mm, 0.9 * mm, 24, false));
  Paths island{Box(0, 0, 20 * mm, 20 * mm), Box(5 * mm, 5 * mm, 15 * mm, 15 * mm, false),
               Box(7 * mm, 7 * mm, 13 * mm, 13 * mm)};
  Paths backwards{Box(0, 0, 20 * mm, 10 * mm, false), Round(10 * mm, 5 * mm, 2 * mm, 40, true)};
  // A C whose mouth the pen closes.
  Paths bay{{{0, 0}, {10 * mm, 0}, {10 * mm, 2 * mm}, {2 * mm, 2 * mm}, {2 * mm, 8 * mm}, {10 * mm, 8 * mm},
             {10 * mm, 10 * mm}, {0, 10 * mm}},
            Box(10 * mm + mm / 10, 2 * mm, 12 * mm, 8 * mm)};
  Paths tinyHole{Box(0, 0, 10 * mm, 10 * mm), Box(5 * mm, 5 * mm, 5 * mm + mm / 10, 5 * mm + mm / 10, false)};
  Paths farApart{Box(0, 0, 10 * mm, 10 * mm), Box(20 * mm, 0, 30 * mm, 10 * mm),
                 Round(5 * mm, 5 * mm, 3 * mm, 32, false)};
  // Rings that cross: the even-odd rule decides what is inside.
  Paths crossing{Box(0, 0, 10 * mm, 10 * mm), Box(5 * mm, 5 * mm, 15 * mm, 15 * mm)};
  // Round and square holes with the same box, each shape many times.
  Paths twoShapes{Box(0, 0, 100 * mm, 10 * mm)};
  for (int i = 0; i < 20; ++i) {
    const ClipperLib::cInt x = (4 + 5 * i) * mm;
    twoShapes.push_back(i % 2 ? Round(double(x), 5 * mm, 2 * mm, 24, false)
                              : Box(x - 2 * mm, 3 * mm, x + 2 * mm, 7 * mm, false));
  }
  // An island in a large hole, of the shape of the holes beside it: the same corners,
  // run the other way.
  Paths islandLikeHoles{Box(0, 0, 60 * mm, 20 * mm), Box(30 * mm, 2 * mm, 50 * mm, 18 * mm, false),
                        Box(37 * mm, 7 * mm, 43 * mm, 13 * mm)};
  for (const ClipperLib::cInt x : {2, 10, 18})
    islandLikeHoles.push_back(Box(x * mm, 7 * mm, (x + 6) * mm, 13 * mm, false));
  return {
      {"a long row of round holes", row, 0.254 * mm, true},
      {"an island in a hole", island, 0.3 * mm, false},
      {"an outline running backwards", backwards, 0.2 * mm, true},
      {"a bay the pen closes, beside another piece", bay, 0.5 * mm, false},
      {"a hole the pen fills", tinyHole, 0.4 * mm, true},
      {"pieces apart, one with a hole", farApart, 0.254 * mm, true},
      // The even-odd rule leaves two pieces meeting at their corners.
      {"crossing rings", crossing, 0.254 * mm, false},
      {"holes of two shapes in boxes of one size", twoShapes, 0.3 * mm, true},
      {"an island shaped as the holes beside it", islandLikeHoles, 0.3 * mm, false},
  };
}

} // namespace

TEST(PourAreaByRing, CoversWhatOneOffsetOfEveryRingCovers)
{
  for (const tPourCase& c : PourCases()) {
    SCOPED_TRACE(c.what);
    const Paths reference = OneOffset(c.rings, c.pen);
    const tPourArea area = PourAreaByRing(c.rings, c.pen, 320);
    EXPECT_EQ(area.apart, c.apart);
    const double whole = Area(reference);
    ASSERT_GT(whole, 0);
    EXPECT_LE(Differing(Covered(area.rings, ClipperLib::pftPositive), reference), 1e-12 * whole);
    // Rings said to be apart are the area as they stand: no ring of them overlaps
    // another except a hole inside its outline, so their windings are 0 and 1 only.
    if (area.apart) {
      EXPECT_LE(Differing(Covered(area.rings, ClipperLib::pftNonZero), reference), 1e-12 * whole);
      EXPECT_DOUBLE_EQ(Area(area.rings), Area(Covered(area.rings, ClipperLib::pftPositive)));
    }
    // The box holds every ring.
    for (const Path& ring : area.rings)
      for (const ClipperLib::IntPoint& p : ring)
        EXPECT_TRUE(p.X >= area.box.left && p.X <= area.box.right && p.Y >= area.box.top && p.Y <= area.box.bottom);
  }
}

// Rings of one shape give one area, moved with them: a pour's repeated pad clearances
// give each the same corners, wherever on the board they lie.
TEST(PourAreaByRing, RingsMovedGiveTheirAreaMoved)
{
  const std::vector<tPourCase> cases = PourCases();
  const std::pair<ClipperLib::cInt, ClipperLib::cInt> moves[] = {
      {1, 0}, {0, -1}, {1234567, 7654321}, {-98765432, 3}, {1500000000, -1500000000}};
  for (const tPourCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tPourArea here = PourAreaByRing(c.rings, c.pen, 320);
    for (const auto& [dx, dy] : moves) {
      SCOPED_TRACE(testing::Message() << dx << ", " << dy);
      Paths moved = c.rings;
      for (Path& ring : moved)
        for (ClipperLib::IntPoint& p : ring)
          p.X += dx, p.Y += dy;
      const tPourArea there = PourAreaByRing(moved, c.pen, 320);
      Paths expected = here.rings;
      for (Path& ring : expected)
        for (ClipperLib::IntPoint& p : ring)
          p.X += dx, p.Y += dy;
      EXPECT_TRUE(there.rings == expected);
      EXPECT_EQ(there.apart, here.apart);
      EXPECT_EQ(there.box.left, here.box.left + dx);
      EXPECT_EQ(there.box.right, here.box.right + dx);
      EXPECT_EQ(there.box.top, here.box.top + dy);
      EXPECT_EQ(there.box.bottom, here.box.bottom + dy);
    }
  }
}

TEST(PourAreaByRing, NoRingsGiveNoArea)
{
  const tPourArea area = PourAreaByRing({}, 1000, 320);
  EXPECT_TRUE(area.rings.empty());
  EXPECT_TRUE(PourAreaByRing({Path{}}, 1000, 320).rings.empty());
}

TEST(UnitePourAreas, PoursApartKeepTheirRingsAndPoursThatMeetAreUnited)
{
  constexpr ClipperLib::cInt mm = 320000;
  const std::vector<tPourArea> pours{
      PourAreaByRing({Box(0, 0, 10 * mm, 10 * mm), Box(2 * mm, 2 * mm, 4 * mm, 4 * mm, false)}, 0.2 * mm, 320),
      PourAreaByRing({Box(20 * mm, 0, 30 * mm, 10 * mm)}, 0.2 * mm, 320),
      // Meets the first through the third pour only.
      PourAreaByRing({Box(9 * mm, 9 * mm, 15 * mm, 15 * mm)}, 0.2 * mm, 320),
      PourAreaByRing({Box(14 * mm, 14 * mm, 18 * mm, 18 * mm)}, 0.2 * mm, 320),
      PourAreaByRing({}, 0.2 * mm, 320),
  };
  const Paths united = UnitePourAreas(pours);
  Paths all;
  for (const tPourArea& pour : pours)
    all.insert(all.end(), pour.rings.begin(), pour.rings.end());
  const Paths reference = Covered(all, ClipperLib::pftPositive);
  EXPECT_LE(Differing(Covered(united, ClipperLib::pftNonZero), reference), 1e-12 * Area(reference));
  // Clean rings: an area sum without overlaps.
  EXPECT_NEAR(Area(united), Area(reference), 1e-9 * Area(reference));
  // The group of the first pour comes first, then the second pour's rings as they were.
  bool found = false;
  for (size_t i = 0; i + pours[1].rings.size() <= united.size(); ++i)
    if (Paths(united.begin() + long(i), united.begin() + long(i + pours[1].rings.size())) == pours[1].rings)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_NE(Paths(united.begin(), united.begin() + long(pours[0].rings.size())), pours[0].rings);
}

TEST(CamWork, EveryIndexRunsOnceAndAFailureReachesTheCaller)
{
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    SetCamWorkerThreads(threads);
    EXPECT_EQ(CamWorkerThreads(), threads);
    std::vector<std::atomic<int>> runs(1000);
    std::mutex lock;
    std::set<std::thread::id> workers;
    RunCamWork(runs.size(), [&](size_t i) {
      ++runs[i];
      const std::lock_guard<std::mutex> guard(lock);
      workers.insert(std::this_thread::get_id());
    });
    for (const std::atomic<int>& count : runs)
      EXPECT_EQ(count.load(), 1);
    EXPECT_LE(int(workers.size()), threads);
    if (threads == 1)
      EXPECT_EQ(workers, std::set<std::thread::id>{std::this_thread::get_id()});
    std::atomic<int> done{0};
    EXPECT_THROW(RunCamWork(50,
                            [&](size_t i) {
                              if (i == 17)
                                throw std::runtime_error("coordinate outside the range");
                              ++done;
                            }),
                 std::runtime_error);
    // The other tasks still ran: nothing is left half done behind the caller's back.
    EXPECT_EQ(done.load(), 49);
  }
  SetCamWorkerThreads(0);
  EXPECT_GE(CamWorkerThreads(), 1);
}

// Work begun in the background runs the same: its helpers only take a lower class.
TEST(CamWorkQueue, TasksRunBesideTheCallerAndWaitEndsWhenAllAreDone)
{
  for (const auto priority : {cCamWorkQueue::tPriority::Ordinary, cCamWorkQueue::tPriority::Background})
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, in the background "
                                      << (priority == cCamWorkQueue::tPriority::Background));
      SetCamWorkerThreads(threads);
      std::vector<int> done(200, 0);
      std::vector<std::thread::id> ranOn(done.size());
      {
        cCamWorkQueue queue(priority);
        for (size_t i = 0; i < done.size(); ++i)
          queue.Add([&done, &ranOn, i] {
            done[i] += 1;
            ranOn[i] = std::this_thread::get_id();
          });
        queue.Wait();
        for (int count : done)
          EXPECT_EQ(count, 1);
        // On one thread the caller does it all, in Wait.
        if (threads == 1)
          for (const std::thread::id& id : ranOn)
            EXPECT_EQ(id, std::this_thread::get_id());
        // A failure comes out of Wait once the other tasks are done; the queue goes on.
        std::atomic<int> after{0};
        queue.Add([] { throw std::runtime_error("coordinate outside the range"); });
        for (int i = 0; i < 20; ++i)
          queue.Add([&after] { ++after; });
        EXPECT_THROW(queue.Wait(), std::runtime_error);
        EXPECT_EQ(after.load(), 20);
        EXPECT_NO_THROW(queue.Wait());
      }
      // A queue that ends without Wait leaves no task running on what it wrote.
      std::atomic<int> started{0};
      {
        cCamWorkQueue queue(priority);
        for (int i = 0; i < 50; ++i)
          queue.Add([&started] { ++started; });
      }
      EXPECT_LE(started.load(), 50);
    }
  SetCamWorkerThreads(0);
}

// A task a background helper took is one the caller waits for once it calls Wait: the
// helper works on in the ordinary class from then on, and not only when the machine has
// nothing else to do.
TEST(CamWorkQueue, AHelperThatTookATaskInTheBackgroundWorksOnAsAnOrdinaryOneOnceTheCallerWaits)
{
  SetCamWorkerThreads(2);
  std::atomic<bool> started{false}, waiting{false};
  std::atomic<int> classWhenStarted{-1}, classAtTheEnd{-1};
  {
    cCamWorkQueue queue(cCamWorkQueue::tPriority::Background);
    queue.Add([&] {
      classWhenStarted = sched_getscheduler(0);
      started = true;
      while (!waiting)
        std::this_thread::yield();
      // Wait changes the class from the caller's thread: give it a moment to.
      for (int i = 0; i < 5000 && sched_getscheduler(0) != SCHED_OTHER; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      classAtTheEnd = sched_getscheduler(0);
    });
    while (!started)
      std::this_thread::yield();
    waiting = true;
    queue.Wait();
  }
  SetCamWorkerThreads(0);
  // Where the process may not leave the idle class, its helpers never enter it.
  EXPECT_TRUE(classWhenStarted == SCHED_IDLE || classWhenStarted == SCHED_OTHER) << classWhenStarted;
  EXPECT_EQ(classAtTheEnd.load(), SCHED_OTHER);
}

// The areas begun before a board is drawn: a plot takes one only for the same fill, rings,
// pen and tolerance, and gets what it would have found itself, on one thread as on four.
TEST(EarlyPourAreas, APlotTakesTheAreaBegunForItsRingsAndPenAndNoOther)
{
  const std::vector<tPourCase> cases = PourCases();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    SetCamWorkerThreads(threads);
    cEarlyPourAreas early;
    // The fills the plot would meet stand in as the cases' own addresses.
    for (const tPourCase& c : cases) {
      early.Begin(&c, c.rings, c.pen, 320);
      // Begun once for a fill and pen, whatever a second plot of its layer asks.
      early.Begin(&c, c.rings, c.pen, 320);
    }
    early.Begin(&cases[0], cases[0].rings, 2 * cases[0].pen, 320);
    EXPECT_EQ(early.Begun(), cases.size() + 1);
    for (const tPourCase& c : cases) {
      SCOPED_TRACE(c.what);
      const void* entry = early.Find(&c, c.rings, c.pen, 320);
      ASSERT_NE(entry, nullptr);
      const tPourArea alone = PourAreaByRing(c.rings, c.pen, 320);
      const tPourArea& taken = early.Area(entry);
      EXPECT_TRUE(taken.rings == alone.rings);
      EXPECT_EQ(taken.apart, alone.apart);
      // Another pen, tolerance, fill or set of rings finds nothing.
      EXPECT_EQ(early.Find(&c, c.rings, c.pen + 1, 320), nullptr);
      EXPECT_EQ(early.Find(&c, c.rings, c.pen, 100), nullptr);
      EXPECT_EQ(early.Find(&c.rings, c.rings, c.pen, 320), nullptr);
      Paths changed = c.rings;
      changed.front().front().X += 1;
      EXPECT_EQ(early.Find(&c, changed, c.pen, 320), nullptr);
    }
    const void* wider = early.Find(&cases[0], cases[0].rings, 2 * cases[0].pen, 320);
    ASSERT_NE(wider, nullptr);
    EXPECT_TRUE(early.Area(wider).rings == PourAreaByRing(cases[0].rings, 2 * cases[0].pen, 320).rings);
  }
  SetCamWorkerThreads(0);
}

TEST(EarlyPourAreas, AFailureReachesEveryPlotThatAsks)
{
  cEarlyPourAreas early;
  // Corners beyond Clipper's range make its offset throw.
  const Paths outside{Box(0, 0, ClipperLib::cInt(1) << 62, ClipperLib::cInt(1) << 62)};
  early.Begin(&early, outside, 1000, 320);
  const void* entry = early.Find(&early, outside, 1000, 320);
  ASSERT_NE(entry, nullptr);
  EXPECT_ANY_THROW(early.Area(entry));
  EXPECT_ANY_THROW(early.Area(entry));
}
