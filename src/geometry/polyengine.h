// The polygon subtraction engine of polygon pours and thermal reliefs: a starting
// outline minus a long series of convex shapes, in double precision on linked rings,
// handed back as a contour list of polygons with holes. Outer rings run clockwise,
// holes counter-clockwise (y up). One engine per calculation; engines share nothing,
// so worker threads may each run their own.
#pragma once

#include "geometry/contour.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KELVO_ENGINE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVO_ENGINE_POOL_ASAN 1
#endif
#endif
#ifdef KELVO_ENGINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

struct cEngineNode {
  cEngineNode* next = nullptr;
  // Between a ring's node and an intersection node of the subtracted shape.
  cEngineNode* partner = nullptr;
  double x = 0;
  double y = 0;
  // 0 not shown outside the shape, 1 its edge cannot reach the shape's box, 2 outside,
  // 3 traced.
  int32_t state = 0;
  // For a node the present subtraction listed: the far run it begins, counted from 1, or
  // 0. Whatever it holds on other nodes is left from earlier subtractions.
  int32_t farRun = 0;
  // Intersection nodes: the parameter along the existing edge and along the shape's.
  double param = 0;
  double along = 0;
  bool intersection = false;
  int side = 0;

  void Reset() { *this = cEngineNode(); }
};

// A run of consecutive nodes of a long ring with the box of their edges (the node after
// the run included), so that walks and tests can pass over runs far from their point.
struct cEngineChunk {
  double minX;
  double minY;
  double maxX;
  double maxY;
  cEngineNode* first;
  cEngineNode* last;
  size_t count;
};

// What a shape's subtraction reads of every ring near it lies in its first cache line.
struct alignas(64) cEngineRing {
  enum : int32_t {
    Untouched = 0,
    Remainder = 1,
    Outer = 2,
    Hole = 3,
    ContactMarked = 4,
    Marked = 5,
    NearShape = 6,
  };
  cEngineRing* next = nullptr;
  cEngineNode* first = nullptr;
  double minX = 2147483647.0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  // Where the engine's ring index keeps its key (see cPolygonEngine).
  uint32_t keyId = 0;
  int32_t state = Untouched;
  // Whether the chunks below are computed: a long ring's, valid with the bounding box.
  bool chunked = false;
  // No runs of equal nodes and at least three nodes (or none) since the last cleanup,
  // which therefore can pass it by.
  bool tidy = false;
  std::vector<cEngineChunk> chunks;
  int32_t markValue = 0;
  int32_t circleX = 0;
  int32_t circleY = 0;
  int32_t circleRadius = 0;
  size_t slot = 0;
  size_t untidySlot = std::numeric_limits<size_t>::max();
  bool wide = false;
  int32_t cellX0 = 0;
  int32_t cellY0 = 0;
  int32_t cellX1 = 0;
  int32_t cellY1 = 0;

  // Keeps the chunk list's storage for the next ring.
  void Reset()
  {
    std::vector<cEngineChunk> keep = std::move(chunks);
    keep.clear();
    *this = cEngineRing();
    chunks = std::move(keep);
  }
};

// Free lists of nodes or rings, linked through their next field (their first): a
// subtraction makes and drops many of them, and the general heap is slow at that.
template <typename T>
class tEnginePool {
public:
  tEnginePool() = default;
  tEnginePool(const tEnginePool&) = delete;
  tEnginePool& operator=(const tEnginePool&) = delete;
  ~tEnginePool()
  {
    for (size_t i = 0; i < blocks.size(); ++i)
      Poison(blocks[i].get(), blockSizes[i], false);
  }

  T* New()
  {
    if (!freeList)
      Grow();
    T* item = freeList;
    freeList = item->next;
    Poison(item, 1, false);
    item->Reset();
    return item;
  }
  void Free(T* item)
  {
    item->next = freeList;
    freeList = item;
    Poison(item, 1, true);
  }

private:
  // With AddressSanitizer free items, all but their link, are poisoned, so that a use
  // after release is reported as it is for the general heap.
  static void Poison(T* items, size_t count, bool poison)
  {
#ifdef KELVO_ENGINE_POOL_ASAN
    for (size_t i = 0; i < count; ++i) {
      char* from = reinterpret_cast<char*>(items + i) + sizeof(T*);
      if (poison)
        ASAN_POISON_MEMORY_REGION(from, sizeof(T) - sizeof(T*));
      else
        ASAN_UNPOISON_MEMORY_REGION(from, sizeof(T) - sizeof(T*));
    }
#else
    (void)items;
    (void)count;
    (void)poison;
#endif
  }

  void Grow()
  {
    const size_t size = blocks.empty() ? 256 : std::min<size_t>(size_t(1) << 16, 2 * blockSizes.back());
    blocks.emplace_back(new T[size]);
    blockSizes.push_back(size);
    T* block = blocks.back().get();
    for (size_t i = 0; i < size; ++i)
      block[i].next = i + 1 < size ? &block[i + 1] : freeList;
    freeList = block;
    Poison(block, size, true);
  }
  std::vector<std::unique_ptr<T[]>> blocks;
  std::vector<size_t> blockSizes;
  T* freeList = nullptr;
};

class cPolygonEngine {
public:
  cPolygonEngine() = default;
  ~cPolygonEngine();
  cPolygonEngine(const cPolygonEngine&) = delete;
  cPolygonEngine& operator=(const cPolygonEngine&) = delete;

  // Starts the set from a single-contour outline; an outline of more contours is
  // invalid. With validate, straight runs are joined, the outline is turned clockwise
  // and spikes and crossings make it invalid. Jitter displaces subtracted shapes a
  // little so that their vertices never coincide exactly with earlier ones.
  void Create(const cContour* outline, bool validate, bool jitter);
  // True for an invalid outline, with where: the same point twice for a spike, the
  // ends of the shorter edge for a crossing.
  bool GetError(tPoint& first, tPoint& second) const;
  // An inconsistency of the engine's own: a rebuild's trace that meets a node already
  // traced (71) or a covered node (72), or a hole that no outer ring holds (73). The set
  // is then given up: Subtract, RemoveRingsInside and MarkPieceAt do nothing, and
  // TakeResult answers an empty list, until Create starts anew. What it means is the
  // caller's to decide.
  bool HasFailed() const { return failureCode != 0; }
  int GetFailureCode() const { return failureCode; }
  // "Internal polygon error ...", with the node's place for 71 and 72; empty without a
  // failure.
  QString GetFailureText() const;
  // Subtracts each closed, convex, clockwise contour of the list.
  void Subtract(const cContour* shapes);
  // Shapes wholly beyond the outline's box are dropped without the subtraction, which
  // could only delete them; off, every shape is subtracted, for the reference the
  // results are tested against.
  static void SetFarShapeSkipping(bool on);
  // The box tests of the rings a shape meets take four lines at a time in the wide
  // registers where the processor has them (the default), or two; the same answers
  // either way. True when the wide ones are in use after the call.
  static bool SetWideLaneUse(bool on);
  // The shapes of the list that Subtract takes as shapes: contours of at least three
  // distinct corners.
  static int CountSubtractedShapes(const cContour* shapes);
  // Stands for subtracting that many shapes that lie wholly beyond the outline's box, by
  // a caller that knows them to and need not make them: the set stays as it is and the
  // later shapes are displaced as if those had been subtracted.
  void PassOverFarShapes(int count);
  // How far beyond the outline's box, in each direction, a shape must lie for that.
  static constexpr double kFarShapeMargin = 16;
  // Empties every ring whose first node lies inside an odd number of the contours.
  void RemoveRingsInside(const cContour* list);
  void Arrange();
  void EnsureArranged();
  // Marks the piece containing the point; with a circle the piece may later be dropped
  // when it lies wholly inside that circle.
  bool MarkPieceAt(int32_t x, int32_t y, bool withCircle, int32_t value, int32_t circleX = 0,
                   int32_t circleY = 0, int32_t circleRadius = 0);
  // Writes the result (malloc'd, the caller's) and empties the set. hatchStep 0 is solid.
  cContour* TakeResult(bool keepUnmarked, int32_t hatchStep, int32_t hatchOriginX,
                       int32_t hatchOriginY);
  void Clear();
  bool ContainsPoint(double x, double y, bool onBoundary) const;
  bool IsEmpty() const { return indexed ? indexRings.empty() : rings == nullptr; }
  // Rings with nodes.
  int RingCount() const;
  // Whether every ring kept as tidy is so: at least three nodes, none at its
  // neighbour's place. Rings not kept as tidy await a cleanup.
  bool TidyRingsAreTidy() const;

private:
  // A ring whose box meets the shape being subtracted, with its nodes in ring order.
  struct tNearRing {
    cEngineRing* ring;
    size_t nodes;        // first of its nodes in nearNodes
    size_t count;
    size_t active;       // first of its edges in activeEdges
    size_t activeCount;
    size_t sided;        // first of its nodes in sidedNodes
    size_t sidedCount;
    size_t start;        // first node not in node state 1
    size_t farRuns;      // first of its far runs in farRuns
    size_t farRunCount;
    // Its key in the list's order as the subtraction found it.
    int64_t key;
  };
  struct tCut {
    size_t edge;
    cEngineNode* node;
    cEngineNode* from;
    cEngineNode* to;
    bool toInside;
  };

  // The nodes of a chunk wholly beyond the shape's grown box after its first, whose
  // edges no test of the shape needs: the listing leaves them out (their places in
  // nearNodes stay empty) and a trace passes from the first to the last at once, since
  // nothing relinks them. The run keeps its chunk's box for the traced ring's chunks.
  struct tFarRun {
    // Made where the list keeps it, as tClearRing.
    tFarRun() = default;
    tFarRun(const cEngineChunk& chunk, size_t position, bool tidy) : chunk(chunk), position(position), tidy(tidy) {}
    cEngineChunk chunk;
    size_t position;  // of its first node in the ring's listing
    // The ring it lay in was tidy, so that none of its nodes repeats its neighbour.
    bool tidy;
  };
  // Lists the shape's corners in `corners` unless they are listed already.
  void SubtractRing(cEngineRing* shape, bool cornersListed);
  // Lists the nodes of the ring's far runs as every other node, for the walks that read
  // each place; a trace then passes through them node by node.
  void ListFarRuns(tNearRing& near);
  // ComputeBox for a ring a trace has just made, taking each far run it passed as a chunk.
  void ComputeBoxOfTraced(cEngineRing* ring);
  bool FindNearRings(const cEngineRing* shape);
  int SortOutByBox(double minX, double minY, double maxX, double maxY, bool chunked) const;
  size_t StartBefore(tNearRing& near, size_t limit, size_t corner);
  bool QuietEdgeLiesInside();
  // Moves the shape's corners, listed in `corners`.
  void ApplyJitter(cEngineRing* shape);
  // The amount of the next shape's displacement; the sequence moves on with each shape.
  double NextJitterAmount();
  // Whether the shape, however far its jitter moves it, stays clear of the outline's box;
  // by the box it has before the jitter (ContoursToRings' box of its points).
  bool LiesBeyondOutline(const cEngineRing* shape) const;
  void DisplaceCorners(cEngineRing* shape, double amount);
  // DisplaceCorners without the library's trigonometry, where that gives the same bits;
  // false, with the shape as it was, elsewhere.
  bool DisplaceCornersQuickly(cEngineRing* shape, double amount);
  // With ContactTolerance of the shape, whose corners are listed and box computed.
  bool MeetsNearRingsAtContact(const cEngineRing* shape, double tolerance) const;
  void PutBackGrownShape(double tolerance);
  bool Validate(cEngineRing* ring);
  void Rebuild(bool& passedIntoShape);
  void Cleanup();
  void DeleteRing(cEngineRing* ring);
  void AddAtFront(cEngineRing* ring);
  void EnterIndex();
  void LeaveIndex();
  void IndexAtFront(cEngineRing* ring, bool traced = false);
  void Register(cEngineRing* ring);
  void AddNearRing(cEngineRing* ring, const cEngineRing* shape, double margin, int64_t key);
  static bool TidyNodes(cEngineRing* ring, tEnginePool<cEngineNode>& pool);
  void Unindex(cEngineRing* ring);
  // Copies the ring's box and chunking into its entries again.
  void RefreshEntries(const cEngineRing* ring);
  void FollowGoingRings(std::vector<cEngineRing*>& going);
  int32_t CellX(double x) const;
  int32_t CellY(double y) const;
  // An indexed ring whose box touches the shape's and tells nothing against the shape's
  // edge lines (SortOutByBox), with its key in the list's order.
  struct tKeyedRing {
    int64_t key;
    cEngineRing* ring;
    uint32_t keyId;
  };
  // A ring wholly outside the shape and beside or inside the line of each of its edges,
  // as told by its box: no node list, no cuts, and a rebuild keeps its nodes as they
  // are and moves it to the front where the list's order puts it among the near rings.
  // Such rings are most of those a long shape's box meets, so they are kept apart
  // unsorted, with the run of them between two near rings that each falls in once a
  // rebuild asks.
  struct tClearRing {
    // Made where the list keeps it: one made aside and copied in is stored in parts and
    // read back whole, which waits on the parts for each of the many rings.
    tClearRing(int64_t key, uint32_t keyId) : key(key), keyId(keyId), run(0) {}
    int64_t key;
    uint32_t keyId;
    uint32_t run;
  };
  // The rings that need their nodes in the list's order, and the clear ones into
  // clearNear (with clearAsksRebuild).
  const std::vector<tKeyedRing>& RingsTouching(const cEngineRing* shape);
  static void SortByKey(std::vector<tKeyedRing>& list, std::vector<tKeyedRing>& work);
  // A rebuild moves the clear rings to the front in the list's order among the near
  // rings, which it traces in that order: the keys of a run of clear rings between two
  // near rings all move by one amount, which keeps their order and their gaps.
  void FindClearRuns();
  void MoveClearRun(size_t run);
  // Issues keys 0, 1, ... in the list's order again once their range grows wide.
  void RenumberKeys();
  uint32_t NewKey(int64_t key);
  void FreeNodes(cEngineNode* first);
  // With pointBoxes each ring gets the box of its points, which is its nodes' box until
  // they move, without chunks: a shape's, until SubtractRing computes its box.
  cEngineRing* ContoursToRings(const cContour* list, bool reversed, bool pointBoxes = false);
  void Fail(int code, const cEngineNode* node);
  void AbandonSet();

  tEnginePool<cEngineNode> nodePool;
  tEnginePool<cEngineRing> ringPool;
  // Working lists of a subtraction, kept to save their allocations.
  std::vector<tNearRing> nearRings;
  // Those of the near rings that are not clear, which the cuts and contact tests walk.
  std::vector<size_t> walkedNear;
  std::vector<cEngineNode*> nearNodes;
  std::vector<tFarRun> farRuns;
  std::vector<size_t> activeEdges;
  std::vector<size_t> sidedNodes;
  std::vector<cEngineNode*> corners;
  // The shape's edges as the side tests take them: from a corner, by the way to the next.
  struct tEdgeLine {
    double ax, ay, ex, ey;
  };
  std::vector<tEdgeLine> edgeLines;
  // The same lines, a list per coordinate: the box tests of the many rings a query meets
  // take several lines at once.
  struct tEdgeLanes {
    std::vector<double> ax, ay, ex, ey;
    void Clear()
    {
      ax.clear();
      ay.clear();
      ex.clear();
      ey.clear();
    }
    void Add(const tEdgeLine& line)
    {
      ax.push_back(line.ax);
      ay.push_back(line.ay);
      ex.push_back(line.ex);
      ey.push_back(line.ey);
    }
  };
  tEdgeLanes edgeLanes;
  std::vector<tCut> cuts;
  std::vector<double> jitterWork;
  // A shape grown away from a contact: where its corners were, and what it cut with the
  // ends of the existing edge and its own edge.
  struct tExactPoint {
    double x;
    double y;
  };
  struct tGrownCut {
    cEngineNode* node;
    double px, py, cx, cy;
    size_t edge;
  };
  std::vector<tExactPoint> exactCorners;
  std::vector<tGrownCut> grownCuts;
  // Once a few shapes are subtracted, the set leaves its list for an index: a grid of
  // cells, each holding the rings whose boxes reach it (rings over many cells are kept
  // aside as wide), so that a shape meets only the rings near it. The list's order
  // lives on as keys, ascending times `direction`; a rebuild, which turns the untouched
  // rings around, flips the direction. Any call that needs the list makes it again.
  bool indexed = false;
  int subtractions = 0;
  int64_t direction = 1;
  int64_t lowestKey = 0;
  int64_t highestKey = 0;
  std::vector<cEngineRing*> indexRings;
  std::vector<cEngineRing*> untidyRings;
  std::vector<cEngineRing*> wideRings;
  // A cell's entry: where its ring's key is, and the first cell of the ring, so that a
  // query passes over the rings it met in another cell.
  struct tCellEntry {
    uint32_t keyId;
    uint8_t cellX0, cellY0;
  };
  // What a query asks of an indexed ring but its nodes, where its keyId says, so that
  // it passes over the rings beyond its box and sorts out the others without reading
  // the rings' records: each ring's in one cache line, its key with its box, since a
  // query meets the rings at random.
  struct alignas(64) tHeldRing {
    double minX, minY, maxX, maxY;
    cEngineRing* ring;
    // The ring's place in the list's order; kFreeKey for a key no ring holds.
    int64_t key;
    bool chunked;
  };
  std::vector<tHeldRing> held;
  // The boxes of `held` again, a list per side, where a query too large for the cells
  // reads them in a row; those of free keys and wide rings meet nothing.
  std::vector<double> keyMinX, keyMinY, keyMaxX, keyMaxY;
  // Entries in all cells, which tells what a query of some cells would read.
  size_t cellEntries = 0;
  void SetKeyBox(const cEngineRing* ring, bool indexed = true);
  std::vector<uint32_t> freeKeys;
  // Each cell's entries lie in one store of them all, a run per cell that moves to the
  // store's end when it outgrows its room: a new engine's cells cost no allocation of
  // their own.
  struct tCell {
    uint32_t begin = 0, size = 0, room = 0;
  };
  std::vector<tCell> cells;
  std::vector<tCellEntry> cellStore;
  void AddToCell(size_t cell, tCellEntry entry);
  void RemoveFromCell(size_t cell, uint32_t keyId);
  // Empties the cells and lets go of every key and its box.
  void EmptyIndex();
  std::vector<tKeyedRing> touching;
  std::vector<tKeyedRing> touchingWork;
  std::vector<tClearRing> clearNear;
  // Of each run of clear rings: its lowest and highest key, then the amount its keys move.
  struct tClearRun {
    int64_t lowest, highest, shift;
  };
  std::vector<tClearRun> clearRunKeys;
  std::vector<int64_t> nearKeys;
  std::vector<tKeyedRing> renumbered;
  std::vector<uint32_t> candidates;
  double gridX = 0;
  double gridY = 0;
  double cellWidth = 1;
  double cellHeight = 1;
  cEngineRing* rings = nullptr;
  bool arranged = false;
  // The rings a mark may fall in, in the list's order, with their boxes side by side: a
  // pour's marks each scan every ring, and a walk of the list reads a ring's cache line
  // for each. Marks change only the rings' states, so the list holds until the set
  // changes; every change of the set forgets it.
  struct tMarkCandidate {
    double minX, minY, maxX, maxY;
    cEngineRing* ring;
  };
  std::vector<tMarkCandidate> markCandidates;
  bool markCandidatesListed = false;
  void ForgetMarkCandidates()
  {
    markCandidates.clear();
    markCandidatesListed = false;
  }
  bool invalid = false;
  bool jitter = false;
  int32_t jitterCounter = 1;
  // The box of the outline the set started from: subtractions only take from the set,
  // so no ring ever reaches beyond it.
  double outlineMinX = 0, outlineMinY = 0, outlineMaxX = -1, outlineMaxY = -1;
  tPoint errorFirst;
  tPoint errorSecond;
  // A clear near ring has an edge inside the line of a shape edge: a rebuild follows.
  bool clearAsksRebuild = false;
  int failureCode = 0;
  double failureX = 0;
  double failureY = 0;
};

namespace polygon_engine {
// The jitter's trigonometry without the library's calls: within about 1e-15 of
// std::atan2 (exactly it where either argument is zero) and of the sine and cosine of
// an angle of a few turns at most.
double QuickAtan2(double y, double x);
void QuickSinCos(double angle, double& sine, double& cosine);
// How far a quick displacement may lie from the library's: far above what the quick
// functions, the library's own rounding and the steps between them add up to.
constexpr double kQuickJitterSlack = 0x1p-40;
// Whether coordinate + move rounds to the `sum` it gives for every move within the
// slack of this one.
bool JitterSumIsSure(double coordinate, double move, double& sum);
// A corner's jitter move as the library's headings give it (DisplaceCorners): `amount`
// along the bisector of the way in and the way out, to the right of them.
void CornerMoveByHeadings(double in, double out, double amount, double& moveX, double& moveY);
// The same move from the edges' vectors without trigonometry: the sum of their unit
// normals on the right points along that bisector, its length twice the sine of half
// the angle between the way back and the way on. False where that length is below
// kQuickCornerLeast, where the rounding of the normals would weigh too much: corners
// that turn nearly back, whose library headings may also take the other way.
bool QuickCornerMove(double inX, double inY, double outX, double outY, double amount, double& moveX,
                     double& moveY);
constexpr double kQuickCornerLeast = 0.0625;
// The ring's bounding box, and the chunks of a ring long enough to have three or more.
void ComputeBox(cEngineRing* ring);
} // namespace polygon_engine

// Crossing parity of a downward ray; a point on the ring gives onBoundary.
bool RingContainsPoint(const cEngineRing* ring, double x, double y, bool onBoundary);
bool IsRingClockwise(const cEngineRing* ring);
