// Push-and-shove for the interactive router: the tracks of other signals that a route
// path now comes too close to are rebuilt around it by the contour maker, a rebuilt
// track pushes the tracks it now hits in turn, and what cannot move (a track holding a
// via or a pad, a locked, anchored or arc wire) waits as a rebounder that pushes the
// tracks that ran into it back the other way. A push has 150 ms and two generations of
// rebounders; the tracks that moved are glossed at the end. Everything happens inside
// the caller's open undo step, on the main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "routing/violationdetector.h"

class cRoutePath;
class oAny;
class oSignal;
class oWire;

// What pushes or waits to push back: a track or an obstacle on a layer. An item
// without objects separates two generations in the rebound queue.
struct tPushItem {
  std::vector<oAny*> objects;
  uint8_t layer = 0;
};

class cPusher {
public:
  // Flag bits of the objects' flags word.
  static constexpr uint32_t VisitedFlag = 0x4000;
  static constexpr uint32_t RebounderFlag = 0x8000;
  static constexpr uint32_t PushedFlag = 0x20000;
  static constexpr uint32_t PushFlags = 0x2c000;
  // The wall-clock budget of one push.
  static constexpr int64_t BudgetMilliseconds = 150;
  static constexpr int MaxGeneration = 2;

  cPusher() = default;
  virtual ~cPusher() = default;

  // True when every violation of the path was resolved or none had to be. With glossOwn
  // the final glossing takes in the routed signal's own pushed wires. Tracks rebuilt
  // before a failure stay in the caller's undo step; every mark is cleared either way.
  bool Push(cRoutePath& path, bool glossOwn);

  // ---- the steps, public for the tests
  bool PushFromItem(const std::vector<oAny*>& objects, uint8_t itemLayer);
  bool PushTrack(const tViolationList& records, const std::vector<oAny*>& itemObjects, int32_t trackWidth,
                 cRoutePath& track);
  void EnqueueRebounder(const std::vector<oAny*>& objects, uint8_t itemLayer);
  bool ProcessReboundQueue();
  void GlossPushedTracks(bool glossOwn);
  void ResetQueue();
  void ClearPushFlags();
  // 0: each obstacle walked around separately; 3: around their union, in the direction
  // the obstacles' barriers leave.
  int ChooseContourMode(const tViolationList& records, const std::vector<oAny*>& itemObjects) const;
  bool EndsAtSingleVia(const std::vector<oAny*>& itemObjects) const;

  // Off, every search tests its pairs afresh: the reference for the memo's answers.
  void SetRememberPairs(bool on)
  {
    rememberPairs = on;
    pairAnswers.Clear();
  }

  const std::deque<tPushItem>& GetQueue() const { return reboundQueue; }
  int GetGeneration() const { return generation; }
  // The signals whose tracks were rebuilt, in the order they were last touched.
  std::vector<oSignal*> GetTouchedSignals() const;

private:
  void Init(cRoutePath& path);
  bool IsOutOfTime() const;
  void RecordTouchedSignal(oSignal* signal);
  void MergeIntoRebounder(const std::vector<oAny*>& objects);
  void CollectPushedPaths(bool glossOwn, std::vector<cRoutePath*>& paths);
  void CollectSignalRuns(oSignal* signal, std::vector<cRoutePath*>& paths);

  oSignal* routedSignal = nullptr;
  int32_t routeWidth = 0;
  uint8_t routeLayer = 0;
  int32_t generation = 0;
  int32_t orderCounter = 1;
  std::deque<tPushItem> reboundQueue;
  // Each signal once, with the number of its last touch, in ascending numbers.
  std::vector<std::pair<oSignal*, int32_t>> touchedSignals;
  int64_t startTime = 0;
  // Kept from push to push: the next step proposes most of the same wires again.
  bool rememberPairs = true;
  cPairAnswerMemo pairAnswers;
};

// An object of the list carries the rebounder flag, or a wire of it the route anchor
// mark.
bool PathIsLocked(const std::vector<oAny*>& list);
bool DoesPathContainRebounder(const std::vector<oAny*>& list);
