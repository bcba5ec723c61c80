#include "output/regionwork.h"

#include "geometry/contour.h"
#include "threadwork.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iterator>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>

#ifdef __linux__
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> workerLimit{0};

ClipperLib::IntRect BoxOf(const ClipperLib::Path& path)
{
  ClipperLib::IntRect box{0, 0, 0, 0};
  if (path.empty())
    return box;
  box = {path[0].X, path[0].Y, path[0].X, path[0].Y};
  for (const ClipperLib::IntPoint& p : path) {
    box.left = std::min(box.left, p.X);
    box.right = std::max(box.right, p.X);
    box.top = std::min(box.top, p.Y);
    box.bottom = std::max(box.bottom, p.Y);
  }
  return box;
}

void Include(ClipperLib::IntRect& box, const ClipperLib::IntRect& other, bool& empty)
{
  if (empty) {
    box = other;
    empty = false;
    return;
  }
  box.left = std::min(box.left, other.left);
  box.right = std::max(box.right, other.right);
  box.top = std::min(box.top, other.top);
  box.bottom = std::max(box.bottom, other.bottom);
}

// Boxes that touch count as meeting.
bool Meet(const ClipperLib::IntRect& a, const ClipperLib::IntRect& b)
{
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Whether any two of the boxes meet: a sweep along x over the boxes sorted by their left.
bool AnyMeet(std::vector<ClipperLib::IntRect> boxes)
{
  std::sort(boxes.begin(), boxes.end(),
            [](const ClipperLib::IntRect& a, const ClipperLib::IntRect& b) { return a.left < b.left; });
  std::vector<ClipperLib::IntRect> open;
  for (const ClipperLib::IntRect& box : boxes) {
    open.erase(std::remove_if(open.begin(), open.end(),
                              [&box](const ClipperLib::IntRect& o) { return o.right < box.left; }),
               open.end());
    for (const ClipperLib::IntRect& o : open)
      if (Meet(o, box))
        return true;
    open.push_back(box);
  }
  return false;
}

} // namespace

void SetCamWorkerThreads(int count)
{
  workerLimit = std::max(count, 0);
}

int CamWorkerThreads()
{
  const int limit = workerLimit;
  return limit > 0 ? limit : ProcessorsForThisProgram();
}

void RunCamWork(size_t count, const std::function<void(size_t)>& task)
{
  RunOnThreads(count, size_t(std::max(CamWorkerThreads(), 1)), task);
}

cCamWorkQueue::cCamWorkQueue(tPriority priority)
    : helperLimit(CamWorkerThreads() - 1), background(priority == tPriority::Background)
{
}

cCamWorkQueue::~cCamWorkQueue()
{
  {
    const std::lock_guard<std::mutex> guard(lock);
    stopping = true;
    tasks.clear();
  }
  wake.notify_all();
  for (std::thread& helper : helpers)
    helper.join();
}

void cCamWorkQueue::Add(std::function<void()> task)
{
  {
    const std::lock_guard<std::mutex> guard(lock);
    tasks.push_back(std::move(task));
    if (int(helpers.size()) < helperLimit)
      StartHelper(background);
  }
  wake.notify_one();
}

// With the lock held.
void cCamWorkQueue::StartHelper(bool idleClass)
{
  // Without another thread the ones there, or Wait, do the work.
  try {
    helpers.emplace_back(&cCamWorkQueue::Help, this, idleClass);
  } catch (const std::system_error&) {
    helperLimit = int(helpers.size());
  }
}

// Runs a task without the lock, keeping the first failure; the lock is held again after.
void cCamWorkQueue::Run(std::unique_lock<std::mutex>& guard, const std::function<void()>& task)
{
  guard.unlock();
  try {
    task();
  } catch (...) {
    guard.lock();
    if (!failure)
      failure = std::current_exception();
    return;
  }
  guard.lock();
}

namespace {

// Whether a thread of this process that enters the idle class may leave it again. A
// process without the right to raise its priority cannot: a helper that had taken a task
// in the idle class would finish it only when the machine has nothing else to do, and the
// caller waiting for it would wait as long. Such a process keeps its helpers ordinary.
bool IdleClassCanBeLeft()
{
#ifdef __linux__
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 20))
    return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
#else
  return false;
#endif
}

} // namespace

void cCamWorkQueue::Help(bool idleClass)
{
  std::unique_lock<std::mutex> guard(lock);
#ifdef __linux__
  // Entered under the lock and only while the queue is still in the background, so that
  // Wait, which brings every helper back to the ordinary class, comes after.
  if (idleClass && background && IdleClassCanBeLeft()) {
    const sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
  }
#else
  (void)idleClass;
#endif
  for (;;) {
    wake.wait(guard, [this] { return stopping || !tasks.empty(); });
    if (stopping)
      return;
    std::function<void()> task = std::move(tasks.front());
    tasks.pop_front();
    ++running;
    Run(guard, task);
    --running;
    idle.notify_all();
  }
}

void cCamWorkQueue::Wait()
{
  std::unique_lock<std::mutex> guard(lock);
  // The background helpers would give way to any other work of the machine's; what is
  // left is now what the caller waits for.
  if (background) {
    background = false;
#ifdef __linux__
    // A task a helper took in the idle class is now one the caller waits for.
    const sched_param parameters{};
    for (std::thread& helper : helpers)
      pthread_setschedparam(helper.native_handle(), SCHED_OTHER, &parameters);
#endif
    const size_t ordinary = std::min(tasks.size(), size_t(std::max(helperLimit, 0)));
    for (size_t i = 0; i < ordinary; ++i)
      StartHelper(false);
    wake.notify_all();
  }
  for (;;) {
    if (!tasks.empty()) {
      std::function<void()> task = std::move(tasks.front());
      tasks.pop_front();
      Run(guard, task);
      continue;
    }
    if (running == 0)
      break;
    idle.wait(guard);
  }
  std::exception_ptr first = failure;
  failure = nullptr;
  guard.unlock();
  if (first)
    std::rethrow_exception(first);
}

namespace {

// A ring moved so that the lower left corner of its box lies at the origin, and back.
void Shift(ClipperLib::Path& ring, ClipperLib::cInt dx, ClipperLib::cInt dy)
{
  for (ClipperLib::IntPoint& p : ring) {
    p.X += dx;
    p.Y += dy;
  }
}

struct tRingShapeHash {
  size_t operator()(const ClipperLib::Path& ring) const
  {
    uint64_t hash = 1469598103934665603ull;
    for (const ClipperLib::IntPoint& p : ring) {
      hash = (hash ^ uint64_t(p.X)) * 1099511628211ull;
      hash = (hash ^ uint64_t(p.Y)) * 1099511628211ull;
    }
    return size_t(hash);
  }
};

// What one ring adds to a pour's area, where the ring's box starts at the origin.
struct tRingArea {
  ClipperLib::Paths rings;
  // The box about the rings of an outer ring; none for a hole.
  bool boxed = false;
  ClipperLib::IntRect box{0, 0, 0, 0};
  // A hole that leaves copper inside itself.
  bool copperInside = false;
};

tRingArea RingArea(const ClipperLib::Path& ring, double delta, double arcTolerance)
{
  tRingArea made;
  ClipperLib::ClipperOffset offsetter(2.0, 0.25);
  offsetter.ArcTolerance = arcTolerance;
  if (ClipperLib::Orientation(ring)) {
    offsetter.AddPath(ring, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offsetter.Execute(made.rings, delta);
    bool none = true;
    for (const ClipperLib::Path& path : made.rings)
      Include(made.box, BoxOf(path), none);
    made.boxed = !none;
    return made;
  }
  // A hole shrinks inside a frame just about it: the frame keeps the positive rule of
  // the offset's union from dropping the hole, and its own grown ring is left out.
  const ClipperLib::IntRect box = BoxOf(ring);
  const ClipperLib::Path frame{{box.left - 1, box.top - 1},
                               {box.right + 1, box.top - 1},
                               {box.right + 1, box.bottom + 1},
                               {box.left - 1, box.bottom + 1}};
  offsetter.AddPath(frame, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  offsetter.AddPath(ring, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths grown;
  offsetter.Execute(grown, delta);
  size_t outermost = grown.size();
  double largest = 0;
  for (size_t i = 0; i < grown.size(); ++i) {
    const double a = ClipperLib::Area(grown[i]);
    if (a > largest) {
      largest = a;
      outermost = i;
    }
  }
  for (size_t i = 0; i < grown.size(); ++i) {
    if (i == outermost)
      continue;
    // Copper left inside the shrunk hole: rare enough to be united with the rest.
    if (ClipperLib::Orientation(grown[i]))
      made.copperInside = true;
    made.rings.push_back(std::move(grown[i]));
  }
  return made;
}

} // namespace

tPourArea PourAreaByRing(ClipperLib::Paths fillRings, double penWidth, double arcTolerance)
{
  tPourArea area;
  fillRings.erase(std::remove_if(fillRings.begin(), fillRings.end(),
                                 [](const ClipperLib::Path& ring) { return ring.empty(); }),
                  fillRings.end());
  if (fillRings.empty())
    return area;
  // The inside as the fill lines find it, between pairs of crossings, whichever way the
  // rings run: outer rings then run forwards, holes backwards.
  ClipperLib::SimplifyPolygons(fillRings, ClipperLib::pftEvenOdd);
  const double delta = penWidth > 1 ? penWidth / 2 : 1;
  // An offset computes each ring's grown outline by itself and then unites them all;
  // here each ring is united alone, which gives the same corners without a pass whose
  // sweep line crosses every hole of a long pour. Each ring is offset where its box
  // starts at the origin, so that what it gives depends on its shape alone: the
  // clearances of a package's pads, repeated over the board, are offset once.
  std::unordered_map<ClipperLib::Path, tRingArea, tRingShapeHash> shapes;
  std::vector<ClipperLib::IntRect> outerBoxes;
  bool empty = true;
  for (ClipperLib::Path& ring : fillRings) {
    const ClipperLib::IntRect at = BoxOf(ring);
    Shift(ring, -at.left, -at.top);
    auto found = shapes.find(ring);
    if (found == shapes.end())
      found = shapes.emplace(ring, RingArea(ring, delta, arcTolerance)).first;
    const tRingArea& made = found->second;
    if (made.boxed) {
      const ClipperLib::IntRect box{made.box.left + at.left, made.box.top + at.top, made.box.right + at.left,
                                    made.box.bottom + at.top};
      outerBoxes.push_back(box);
      Include(area.box, box, empty);
    }
    if (made.copperInside)
      area.apart = false;
    for (const ClipperLib::Path& path : made.rings) {
      area.rings.push_back(path);
      Shift(area.rings.back(), at.left, at.top);
    }
  }
  if (area.apart && AnyMeet(outerBoxes))
    area.apart = false;
  return area;
}

ClipperLib::Paths UnitePourAreas(const std::vector<tPourArea>& pours)
{
  // Groups of pours whose boxes meet, directly or through others.
  std::vector<size_t> parent(pours.size());
  std::iota(parent.begin(), parent.end(), size_t(0));
  const std::function<size_t(size_t)> root = [&](size_t i) {
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  };
  std::vector<size_t> byLeft;
  for (size_t i = 0; i < pours.size(); ++i)
    if (!pours[i].rings.empty())
      byLeft.push_back(i);
  std::stable_sort(byLeft.begin(), byLeft.end(),
                   [&pours](size_t a, size_t b) { return pours[a].box.left < pours[b].box.left; });
  std::vector<size_t> open;
  for (size_t i : byLeft) {
    const ClipperLib::IntRect& box = pours[i].box;
    open.erase(std::remove_if(open.begin(), open.end(), [&](size_t o) { return pours[o].box.right < box.left; }),
               open.end());
    for (size_t o : open)
      if (Meet(pours[o].box, box)) {
        const size_t a = root(o), b = root(i);
        // The group is named by its first pour.
        parent[std::max(a, b)] = std::min(a, b);
      }
    open.push_back(i);
  }
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> groupOf(pours.size(), pours.size());
  for (size_t i = 0; i < pours.size(); ++i) {
    if (pours[i].rings.empty())
      continue;
    const size_t r = root(i);
    if (groupOf[r] == pours.size()) {
      groupOf[r] = groups.size();
      groups.emplace_back();
    }
    groups[groupOf[r]].push_back(i);
  }
  std::vector<ClipperLib::Paths> united(groups.size());
  RunCamWork(groups.size(), [&](size_t g) {
    const std::vector<size_t>& group = groups[g];
    if (group.size() == 1 && pours[group[0]].apart) {
      united[g] = pours[group[0]].rings;
      return;
    }
    ClipperLib::Clipper clipper;
    for (size_t i : group)
      clipper.AddPaths(pours[i].rings, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, united[g], ClipperLib::pftPositive, ClipperLib::pftPositive);
  });
  ClipperLib::Paths all;
  for (ClipperLib::Paths& paths : united)
    std::move(paths.begin(), paths.end(), std::back_inserter(all));
  return all;
}

void cEarlyPourAreas::Begin(const void* fill, ClipperLib::Paths rings, double penWidth, double arcTolerance)
{
  const auto [first, last] = byFill.equal_range(fill);
  for (auto it = first; it != last; ++it)
    if (it->second->penWidth == penWidth && it->second->arcTolerance == arcTolerance)
      return;
  tEntry& entry = entries.emplace_back();
  entry.rings = std::move(rings);
  entry.penWidth = penWidth;
  entry.arcTolerance = arcTolerance;
  byFill.emplace(fill, &entry);
  waited = false;
  // The helper only reads the rings, which a plot compares meanwhile.
  work.Add([&entry] { entry.area = PourAreaByRing(entry.rings, entry.penWidth, entry.arcTolerance); });
}

const void* cEarlyPourAreas::Find(const void* fill, const ClipperLib::Paths& rings, double penWidth,
                                  double arcTolerance) const
{
  const auto [first, last] = byFill.equal_range(fill);
  for (auto it = first; it != last; ++it)
    if (it->second->penWidth == penWidth && it->second->arcTolerance == arcTolerance && it->second->rings == rings)
      return it->second;
  return nullptr;
}

const tPourArea& cEarlyPourAreas::Area(const void* entry)
{
  if (!waited) {
    waited = true;
    try {
      work.Wait();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // A failure fails every plot that asks, not only the first.
  if (failure)
    std::rethrow_exception(failure);
  return static_cast<const tEntry*>(entry)->area;
}
