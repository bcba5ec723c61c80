// Rip-up and retry: the history of recent rip-ups that keeps the search for a blocking
// connection from going round in circles.
#pragma once

#include <cstdint>
#include <memory>

class cAutoMain;

constexpr int kRipupHistorySize = 64;

// 0 when the signal was not ripped up lately; otherwise 1 plus the length of the
// longest run of entries in front of one of its occurrences that repeats the newest
// entries, so that a rip-up which would repeat a recent sequence scores high.
int RepetitionScore(const cAutoMain& job, uint16_t signalNumber);
// A full history drops its oldest entry.
void PushHistory(cAutoMain& job, uint16_t signalNumber);
void ClearHistory(cAutoMain& job);

struct tSegment;

// The segment's tracks that were not there before the job are marked ripped up and
// vanish from the job's display; they stay in the segment until the attempt ends.
void RipupSegment(cAutoMain& job, tSegment& segment);
// Takes the marks back and shows the tracks again.
void UnripSegment(cAutoMain& job, tSegment& segment);
// Deletes the tracks that were not there before the job, counting the vias among them;
// false when there were none.
bool DeleteRippedTracks(cAutoMain& job, tSegment& segment, int& removedVias);

struct tSignal;

// A window of routing grid cells, both corners included.
struct tArWindow {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The window of a connection search: 1 the whole routing area, 2 the boxes of the
// segment and its targets grown by the pass's connection window margin.
tArWindow ConnectionWindow(const cAutoMain& job, const tSignal& signal, const tSegment& segment,
                           const tSegment* target, int window);

// Routes one connection of the segment: to the target, or without one to any other
// segment of the signal. The signal must be out of the matrix and stays out. 1 routed,
// 0 not routed, 100 not routed although rip-ups were made (the caller restores the best
// result), -1 error or stop. The segment may be replaced while the pieces of a
// ripped-up connection are made; it points to the start segment afterwards.
int RouteConnection(cAutoMain& job, tSignal& signal, tSegment*& segment, tSegment* target, int window,
                    bool allowRipup);
// The search of the connection with rip-up and retry from level on; 1 with the cell,
// layer and arrival direction where the path ended, 0 or -1.
int RouteWithRipup(cAutoMain& job, tSignal& signal, tSegment& segment, const tArWindow& window, int level,
                   bool allowRipup, int& x, int& y, int& layer, int& direction);
// The blocking connection whose rip-up would open the way, the one ripped up least
// lately: 1 with it, 0 none, -1 stop or error. With ownQueue false the probe runs on
// the job's search queue instead of cArRipupProbe's lists (same answers, slower).
int FindRipupCandidate(cAutoMain& job, const tArWindow& window, const tSignal& routed, tSignal*& signal,
                       tSegment*& segment, bool ownQueue = true);

// The rip-up probe of RipupProbeSearch on lists of its own. Every element the probe
// queues costs one more than the one being expanded, or is a phase-two seed (largest
// cost) or a meeting point (smallest), so first-in-first-out lists in cost order give
// the job's bucket queue's order without its map; the cells are read straight from
// the matrix, only those the probe judges. It takes over the elements of the job's
// queue when made, answers Search call for call as RipupProbeSearch does with the same
// matrix, search state and counts, and hands what is left back to the job's queue when
// it ends. Not Active (the job's queue untouched) while the queue compacts itself or
// holds costs it was not made for.
class cArRipupProbe {
public:
  // ownLists false leaves the job's queue to RipupProbeSearch.
  explicit cArRipupProbe(cAutoMain& job, bool ownLists = true);
  ~cArRipupProbe();
  cArRipupProbe(const cArRipupProbe&) = delete;
  cArRipupProbe& operator=(const cArRipupProbe&) = delete;

  bool Active() const { return m_active; }
  // RipupProbeSearch's answers; while not Active, RipupProbeSearch itself.
  int Search(int x1, int y1, int x2, int y2, int& x, int& y, int& layer, int& direction, int phase);
  // Before the first search: how many answers of 1 the searches in that window can give
  // at most, counting the targets next to a cell the probe may expand (a seed, or copper
  // or a free cell strictly inside the window). -1 when not known (not Active, or a queue
  // with a limit, whose pushes may still fail after the last meeting).
  int MeetableTargets(int x1, int y1, int x2, int y2) const;

private:
  cAutoMain& m_job;
  struct tArProbeLists* m_lists = nullptr;
  bool m_active = false;
};

// The probe met the source side at the cell, arriving with direction: the one track of
// another signal in the way, trying the arrival direction, the two perpendicular ones,
// the opposite one, then the diagonals.
bool FindBlockerAt(cAutoMain& job, int x, int y, int layer, int direction, const tSignal& routed,
                   tSignal*& signal, tSegment*& segment);
bool TestBlocker(cAutoMain& job, int x, int y, int layer, int code, const tSignal& routed, tSignal*& signal,
                 tSegment*& segment);
// Whether a track of the job's width through the cell's centre (diagonal: the centre of
// the diagonal step to the upper right) is blocked: 0 free, 1 by exactly one track or
// via that may be ripped up (handed back), 2 by anything else.
int TestCellBlocker(cAutoMain& job, int x, int y, int layer, const tSignal* exclude, bool diagonal,
                    tSignal*& signal, tSegment*& segment);

// The ripped-up tracks of the segment (without one, of every segment) deleted and what
// they joined split into pieces; the chained pieces become segments of their own. pieces
// is the number of segments more than before.
bool SplitRippedSegment(cAutoMain& job, tSignal& signal, tSegment* segment, int& removedVias, int& pieces);
// The contacts of a segment whose tracks were deleted, each in a segment of its own
// unless its route group already has one; the last contact stays.
void ReassembleSegment(cAutoMain& job, tSignal& signal, tSegment& segment, int& pieces);
void RenumberGroup(tSignal& signal, int16_t from, int16_t to);
// At one end of a new path: the segment whose object covers the cell; a short wire
// joins the cell's centre to that object when the object lies off it.
tSegment* ConnectAtTerminal(cAutoMain& job, tSignal& signal, tSegment& path, int x, int y, int layer);

// While it lives, the job's cell blocker tests look the copper up by area: every object
// of the layout sorted into buckets. The layout must not change meanwhile. With a window
// only the area of its cells is sorted; tests elsewhere search the whole layout, with
// the same answers. With the job's keepBlockerIndex the buckets of the last scope are
// taken again when the layout's objects, the reach and the grid are still the same.
class cArBlockerIndexScope {
public:
  explicit cArBlockerIndexScope(cAutoMain& job, const tArWindow* window = nullptr);
  ~cArBlockerIndexScope();
  cArBlockerIndexScope(const cArBlockerIndexScope&) = delete;
  cArBlockerIndexScope& operator=(const cArBlockerIndexScope&) = delete;

private:
  cAutoMain& m_job;
  std::shared_ptr<struct tArBlockerIndex> m_index;
};

// How often the job's kept index was filled, how often only its buckets that changed
// were, and how often it was taken as it was.
void ArKeptBlockerIndexCounts(const cAutoMain& job, int& fills, int& partFills, int& reuses);

// Takes the signal out of the matrix; from the third inexact removal since the matrix
// was painted, the matrix is painted anew without the signal instead.
bool TakeSignalOut(cAutoMain& job, tSignal& signal);
// The signal's segments become obstacles again after a connection attempt.
void MarkSignalParts(tSignal& signal);
