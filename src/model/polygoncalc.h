// The pour of signal polygons: the outline less the copper of other signals with its
// clearance, holes, the board's dimension, restrict areas, cutouts and polygons of a
// lower rank number; the signal's own pads, SMDs and vias joined through thermals, and
// islands that reach nothing of the signal dropped unless the polygon keeps orphans.
#pragma once

#include "geometry/decomposer.h"
#include "geometry/polyengine.h"
#include "geometry/primitiv.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

class cDesignRules;
class oAny;
class oBoard;
class oPolygon;
class oSignal;

// The calculation behind oPolygon::Calculate with recalculation: true when the polygon
// holds a fill afterwards. A nested request, made while a calculation runs, does
// nothing and answers false.
bool CalculateFill(oPolygon* polygon, const cTransformation& transformation);

// Whether a polygon calculation is running: the events its stop checks process must
// not run commands or undo, which could delete the objects it visits.
bool IsPolygonCalculationRunning();

// Shows where a polygon's outline is invalid: in the board's window the view is
// centred on the fault between P and Q and the layer shown. Nothing without a window.
void ShowPolygonFault(const oAny* board, const oPolygon* polygon, tPoint p, tPoint q);

// Contours subtracted by all pours so far; for the speed records.
uint64_t GetPolygonSubtractionTotal();
// Speed records compare the pour with another polygon library on the same shapes: the
// recorder sees every polygon's outline first, then each set of contours it subtracts.
// An empty function stops the recording.
using cSubtractionRecorder = std::function<void(const oPolygon* polygon, const cContour* contours, bool outline)>;
void SetSubtractionRecorder(cSubtractionRecorder recorder);
// Tests put a pour's engine into states that no outline leads to: the hook gets every
// pour's engine after its steps, before the fill is taken, on whichever thread runs
// the pour. It must not change while pours run; an empty function removes it.
// Texts whose strokes no pour takes are not walked into strokes for each pour; off, the
// reference every text is walked for.
void SetPourTextSkipping(bool on);

using cPourEngineHook = std::function<void(cPolygonEngine& engine)>;
void SetPourEngineHook(cPourEngineHook hook);

// What a pour does to its fill, recorded while the board is walked on the main thread
// and replayed on an engine of its own, on any thread: the same steps in the same
// order give the same fill wherever they run.
class cPourJob
{
public:
  struct tStep {
    // PassOver stands for `value` shapes wholly beyond the outline's box.
    enum eKind { Subtract, RemoveInside, BeginMarking, Mark, PassOver } kind;
    tContourList contours;
    int32_t x = 0, y = 0;
    bool withCircle = false;
    int32_t value = 0, circleX = 0, circleY = 0, circleRadius = 0;
  };
  cPourJob() { ++live; }
  ~cPourJob() { --live; }
  cPourJob(const cPourJob&) = delete;
  cPourJob& operator=(const cPourJob&) = delete;
  // Jobs that exist, each with its steps, on every thread: a batch of pours keeps
  // about as many as it has threads.
  static int GetLiveCount() { return live; }
  tContourList outline;
  std::vector<tStep> steps;
  bool keepUnmarked = true;
  int32_t hatch = 0, hatchX = 0, hatchY = 0;
  // The fill, a new contour set the caller owns; null when the engine met an
  // inconsistency of its own.
  cContour* Execute() const;

private:
  static std::atomic<int> live;
};

// While a scope lives, board pours send the engine work of their polygons to helper
// threads of the batch and store the fills when the scope ends (or Finish is called), in
// the order the polygons were walked. Walks, messages and stop checks stay on the main
// thread. With one thread everything runs at once, as without a scope; so does a pour
// for which no helper thread could be started (no memory left for its stack).
class cPourBatch
{
public:
  explicit cPourBatch(int threads);
  ~cPourBatch();
  cPourBatch(const cPourBatch&) = delete;
  cPourBatch& operator=(const cPourBatch&) = delete;
  // Waits for the queued work and stores every fill; false when a polygon that still
  // waited for its fill got none. Throws std::bad_alloc, once every fill is stored, when
  // a pour ran out of memory; that polygon has no fill.
  bool Finish();
  static cPourBatch* Current();
  void Queue(oPolygon* polygon, std::unique_ptr<cPourJob> job);
  // Whether the polygon holds the fill this batch computed for it. Before the pieces of
  // work that wait on the batch run, Finish stores every fill already computed, so that
  // a piece may begin work on those while the rest are still in flight.
  bool HasStored(const oPolygon* polygon) const;

private:
  struct tQueued;
  struct tHelpers;
  // Stores the entry's fill, once; notes a pour that ran out of memory.
  void Store(tQueued& entry, bool& filled, bool& outOfMemory);
  std::vector<std::unique_ptr<tQueued>> queued;
  // The entries of each polygon queued whose fills are not stored yet.
  std::unordered_map<const oPolygon*, int> unstored;
  std::unique_ptr<tHelpers> helpers;
  int threads;
  cPourBatch* previous;
};

// Work for the thread that calculates the pours, done while it would only wait for the
// batch's helpers: what a CAM run needs from the board besides the pours. Each piece runs
// once, on that thread, in the order the pieces were made, when a batch with pours in
// flight finishes; a piece that no batch ran is run by its owner when it needs it. A
// piece must neither need the pours that are not stored yet (cPourBatch::HasStored) nor
// change the board.
class cWhilePoursCompute
{
public:
  explicit cWhilePoursCompute(std::function<void()> work);
  ~cWhilePoursCompute();
  cWhilePoursCompute(const cWhilePoursCompute&) = delete;
  cWhilePoursCompute& operator=(const cWhilePoursCompute&) = delete;
  // Runs the work now unless it has run.
  void Run();
  bool HasRun() const { return ran; }
  // Runs every piece that has not run, the oldest first.
  static void RunWaiting();

private:
  // Takes the piece off its thread's waiting pieces.
  void Unlist();
  std::function<void()> work;
  bool ran = false;
};

// While a scope lives, in which the board does not change, pours that would walk an
// element or a signal alike (same layer, signal, width, clearances and thermals)
// remember what it gave the first of them: how many shapes and their box. A later such
// pour that lies wholly apart from that box passes over the element, as its engine would
// drop every one of those shapes, instead of walking it again: each pour no longer
// walks the whole board. Pours of one signal polygon alone walk it all, as before.
class cPourWalkMemory
{
public:
  cPourWalkMemory();
  ~cPourWalkMemory();
  cPourWalkMemory(const cPourWalkMemory&) = delete;
  cPourWalkMemory& operator=(const cPourWalkMemory&) = delete;
  static cPourWalkMemory* Current();

  // What pours of one kind see of the board's children in walk order, elements and
  // signals each counted apart.
  struct tKey {
    int layer = 0, halfWidth = 0, polygonClass = 0, isolate = 0;
    bool thermals = false, textsLeftWhole = false, forSignals = false;
    const oSignal* ownSignal = nullptr;
    // For elements, the signal whose clearance the walk holds when it reaches them.
    const oSignal* before = nullptr;
    bool operator==(const tKey& other) const;
  };
  struct tEntry {
    const oAny* object = nullptr;
    int shapes = 0;
    // Only shapes subtracted and no polygon met, whose rank may count: an element whose
    // walk does anything else is walked again.
    bool passable = false;
    // The box of the shapes' corners; empty without shapes.
    double minX = kNoCorner, minY = kNoCorner, maxX = -kNoCorner, maxY = -kNoCorner;
    void Extend(const cContour* contours);
  };
  static constexpr double kNoCorner = std::numeric_limits<double>::infinity();
  // Once every element or every signal of a kind is remembered, where a pour must stop
  // among them: the entries that cannot be passed over, and the others by their boxes,
  // so that a pour finds those near it without looking at each; with the shapes of the
  // entries before each one, for the runs passed over between.
  struct tIndex {
    bool built = false;
    std::vector<uint32_t> walked;
    // Boxes much taller than most, looked at by every pour.
    std::vector<uint32_t> tall;
    // The others with shapes, by the lower edge of their box.
    std::vector<std::pair<double, uint32_t>> byBottom;
    double tallest = 0;
    std::vector<uint64_t> shapesBefore;
    // The positions a pour with this box (margin included) must walk, ascending.
    void StopsWithin(const std::vector<tEntry>& entries, double minX, double minY, double maxX, double maxY,
                     std::vector<uint32_t>& stops) const;
  };
  struct tKind {
    tKey key;
    std::vector<tEntry> entries;
    tIndex index;
  };
  tKind& KindFor(const tKey& key);
  // Drops what pours of the signal remembered, when no other pour of it follows.
  void ForgetPoursOf(const oSignal* signal);
  // The board's children in the order of its walk, taken once; an element or a signal
  // is marked as such.
  struct tChild {
    oAny* object;
    bool element, signal;
    // One past the last child of the run of elements or of signals this one is in.
    uint32_t runEnd;
  };
  const std::vector<tChild>& ChildrenOf(oBoard* board);
  // Builds the kind's index when its entries hold every element (or signal) of the
  // board in walk order.
  void IndexWhenWhole(tKind& kind, bool ofSignals);

private:
  oBoard* childrenOf = nullptr;
  std::vector<tChild> children;
  std::vector<const oAny*> elementsInOrder, signalsInOrder;
  // A deque, whose entries stay where they are as kinds are added.
  std::deque<tKind> kinds;
  cPourWalkMemory* previous;
};
// Off, every pour walks the whole board even inside a memory's scope: the reference.
void SetPourWalkMemoryUse(bool on);
// Off, a pour inside a memory's scope looks at every remembered entry one by one.
void SetPourWalkIndexUse(bool on);
// The board's elements and signals that pours looked at one by one, for the speed
// records.
uint64_t GetPourWalkLookTotal();

// Threads of the board-wide pour; 0 leaves the choice to the thread pool.
void SetPourThreadCount(int threads);
int GetPourThreadCount();

class cSubtractPolygons : public cDecomposer
{
public:
  cSubtractPolygons() = default;
  ~cSubtractPolygons() override;
  cSubtractPolygons(const cSubtractPolygons&) = delete;
  cSubtractPolygons& operator=(const cSubtractPolygons&) = delete;

  // Pours the polygon on the board; its stored fill is the outline when it starts.
  // False when the outline is invalid or the user stopped the calculation or the
  // engine failed; the polygon then has no fill. Queued in a batch, the engine's
  // failure shows when the batch finishes. A failed allocation leaves the polygon
  // without a fill and goes on to the caller as std::bad_alloc.
  bool Run(oPolygon* polygon, const cTransformation& transformation, oBoard* board);
  bool Visit(oAny* object, const cTransformation& transformation) override;

  // Contour subtractions made; for the speed records.
  int GetSubtractionCount() const { return subtractions; }

private:
  bool RunPour(oPolygon* polygon, const cTransformation& transformation, oBoard* board);
  // The board's children in the order of its walk, passing over those the memory
  // shows apart from the pour.
  void WalkRemembering(oBoard* board, cPourWalkMemory& memory);
  // Whether the user stopped the calculation, asked every so many objects.
  bool StopAsked();
  void EnterSignal(oSignal* signal);
  // The signal's clearance, once an object needs it after signals passed over.
  void CatchUpSignal();
  bool VisitOwnSignal(oAny* object, oAny* placed);
  bool VisitBoard(oAny* object, oAny* placed, const cTransformation& transformation);
  bool SubtractPolygon(oPolygon* other, int blockingLayer, int clearance, int shapeFlags);
  bool SubtractThermal(oAny* placed, const cTransformation& transformation, const oAny* attached);
  // Subtracts the contours written into the shape block.
  void SubtractShape(const cContour* shape, bool mayBeConcave);
  // Whether the signal holds a polygon besides this one.
  static bool HasOtherPolygon(const oSignal* signal, const oPolygon* polygon);
  cContour* FreshShape();

  int visitCount = 0;
  bool ownSignalPass = false;
  bool outlineMode = false;
  int polygonClass = 0;
  int currentClass = 0;
  int currentClearance = 0;
  int halfWidth = 5;
  oSignal* ownSignal = nullptr;
  oSignal* currentSignal = nullptr;
  std::unique_ptr<cPourJob> job;
  oPolygon* polygon = nullptr;
  oPolygon* outlinePolygon = nullptr;
  const cDesignRules* rules = nullptr;
  cTransformation placement;

  bool stopped = false;
  bool tracking = false;
  int objectNumber = 0;
  int subtractions = 0;
  int polygonsMet = 0;
  bool signalClearanceStale = false;
  tContourList shapeBlock;
};
