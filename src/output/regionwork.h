// The pure computation of a plot's pour regions, apart from any device or document:
// the area a round pen covers when it fills a pour, found ring by ring, and the sets of
// pours whose areas meet, which alone need uniting; run on several threads where the
// work is large, each piece of work giving what it gives on one thread.
#pragma once

#include "geometry/polywrapper.h"

#include <clipper.hpp>

class cContour;

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// At most this many threads do a CAM run's pure computation; 1 does it all on the
// calling thread. 0 restores the default: the processors the program may run on.
void SetCamWorkerThreads(int count);
int CamWorkerThreads();

// Calls the task for every index below the count, on up to CamWorkerThreads() threads
// (the calling one among them), and returns when all are done. The tasks must touch
// nothing but their own data.
void RunCamWork(size_t count, const std::function<void(size_t)>& task);

// The items below the count cut into runs of consecutive items, [first, end) each, for
// RunCamWork: a run is closed once the sizes of its items reach the limit.
template <class SizeOf>
std::vector<std::pair<size_t, size_t>> CamWorkRuns(size_t count, size_t limit, SizeOf sizeOf)
{
  std::vector<std::pair<size_t, size_t>> runs;
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) {
    if (runs.empty() || size >= limit) {
      runs.emplace_back(i, i);
      size = 0;
    }
    runs.back().second = i + 1;
    size += sizeOf(i);
  }
  return runs;
}

// Work handed to helper threads while the caller goes on with its own: up to
// CamWorkerThreads() - 1 helpers take the tasks in turn; Wait runs on the calling thread
// what none has taken and returns when every task is done. With one thread every task
// runs in Wait, in the order given. The tasks must touch nothing but their own data.
// Work begun in the background, long before it is needed, has helpers that run only on
// processors nothing else wants (on Linux), so that it never slows the work the caller
// waits for meanwhile; once the caller waits for the queue itself, helpers of the
// ordinary kind join them.
class cCamWorkQueue {
public:
  enum class tPriority { Ordinary, Background };
  explicit cCamWorkQueue(tPriority priority = tPriority::Ordinary);
  // Waits for the tasks that helpers have taken; the others are dropped.
  ~cCamWorkQueue();
  cCamWorkQueue(const cCamWorkQueue&) = delete;
  cCamWorkQueue& operator=(const cCamWorkQueue&) = delete;

  void Add(std::function<void()> task);
  // Rethrows the first failure of a task, after all are done.
  void Wait();

private:
  void Help(bool idleClass);
  void StartHelper(bool idleClass);
  void Run(std::unique_lock<std::mutex>& guard, const std::function<void()>& task);

  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> tasks;
  size_t running = 0;
  bool stopping = false;
  int helperLimit = 0;
  bool background = false;
  std::vector<std::thread> helpers;
  std::exception_ptr failure;
};

// The area of one pour as the round pen of the width covers it, from the pour's fill
// rings (any orientation, the inside as the even-odd rule finds it): each outer ring
// grown by half the pen alone, each hole shrunk alone, so that no pass runs across all
// the rings of a pour at once. The rings' union under the positive rule is the area that
// one offset of all the rings gives, corner for corner.
struct tPourArea {
  ClipperLib::Paths rings;
  // The box about the rings.
  ClipperLib::IntRect box{0, 0, 0, 0};
  // True when the rings need no union to be the area: the grown outer rings lie apart
  // (so no outer ring lies in another's hole either), each hole lies in its outer, and
  // the rings do not cross.
  bool apart = true;
};
tPourArea PourAreaByRing(ClipperLib::Paths fillRings, double penWidth, double arcTolerance);

// The rings of the pours' areas as one set: pours whose boxes meet are united (in the
// order of the list), the others kept as they are; the rings of each group follow in the
// order of the group's first pour.
ClipperLib::Paths UnitePourAreas(const std::vector<tPourArea>& pours);

// Pour areas begun before the board is drawn: once the pours are calculated, the area
// of each pour for the pen a plot will draw it with is found by helper threads while
// the board is drawn, instead of from the moment its plot meets it. A plot that meets
// the same fill rings with the same pen takes the area found; any other finds its own.
class cEarlyPourAreas {
public:
  cEarlyPourAreas() = default;
  cEarlyPourAreas(const cEarlyPourAreas&) = delete;
  cEarlyPourAreas& operator=(const cEarlyPourAreas&) = delete;

  // Begins the area of the fill rings (as FillRings gives them) for the pen, filed under
  // the fill; nothing when one is begun for that fill and pen already.
  void Begin(const void* fill, ClipperLib::Paths rings, double penWidth, double arcTolerance);
  // What a plot asks for: the entry begun for the fill with the same rings, pen and
  // tolerance; null when there is none.
  const void* Find(const void* fill, const ClipperLib::Paths& rings, double penWidth, double arcTolerance) const;
  // The area of an entry Find gave, once every area begun is found; rethrows the first
  // failure of the work.
  const tPourArea& Area(const void* entry);
  size_t Begun() const { return entries.size(); }

private:
  struct tEntry {
    ClipperLib::Paths rings;
    double penWidth = 0;
    double arcTolerance = 0;
    tPourArea area;
  };
  std::unordered_multimap<const void*, tEntry*> byFill;
  // Each entry stays where it is while its area is found.
  std::deque<tEntry> entries;
  bool waited = false;
  std::exception_ptr failure;
  // Declared after the entries it writes, so that it ends first.
  cCamWorkQueue work;
};
