// The obstruction model of one routing layer: every board object that a wire of the
// routed signal must keep clear of on that layer, as its obstruction polygon grown by
// the clearance and half the wire width, with an R-tree over the polygons' envelopes.
// It answers whether a point may be used and walks proposed wires around the
// obstructions. The objects are read once, when the layer is built: later changes to
// the board do not reach it until a new layer is made.
#pragma once

#include "geometry/primitiv.h"
#include "routing/contourmaker.h"
#include "routing/obstructionpolygon.h"

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class oAny;
class oBoard;
class oSignal;
class oWire;

// The envelope of a polygon's outer ring and the polygon's index in the layer's list.
using tDoubleBox = boost::geometry::model::box<tDoublePoint>;
using PolyEntry = std::pair<tDoubleBox, uint32_t>;
using tPolyIndex = boost::geometry::index::rtree<PolyEntry, boost::geometry::index::quadratic<16>>;

// One walk of the line string in one direction.
struct tWalkResult {
  bool success = false;
  tLineString lineString;
  // 0 without a detour; the length from the first detour's entry to the point after the
  // last one; the penalty after a loop-back or a first cut at the board edge.
  double cost = 0;
  // Where the next search for violations may begin.
  tIntersection resume;
};

// The obstruction a line string runs into first: its index entry and its outline made
// afresh at the polygon's distance less 4.
struct tLayerViolation {
  PolyEntry entry;
  tPolygon outline;
  // Found on a segment of the line string that is walked around, which so enters the
  // outline.
  bool entered = false;
};

class cObstructionLayer {
public:
  // The cost of a walk that ran back into an obstruction it went around, or that was
  // cut at the board edge before any detour: 1000 mm.
  static constexpr double LoopBackCost = 3.2e8;

  cObstructionLayer(oSignal* signal, int32_t routingLayer, int32_t routeWidth);
  virtual ~cObstructionLayer();
  cObstructionLayer(const cObstructionLayer&) = delete;
  cObstructionLayer& operator=(const cObstructionLayer&) = delete;

  // Reads the obstructions of the board; false without a routed signal.
  bool Build();
  // True when the point lies inside no obstruction made at its distance less 4; builds
  // the layer first when needed and answers false when that fails.
  bool IsPointFree(tPoint point);
  // The walkaround of a chain of wires in path order. ToRemove is the run of the chain
  // to replace and ToAdd, in order, the new wires (owned by the caller) that replace it.
  // Both are emptied first; false when there is no way around.
  bool WalkAround(const tWireList& wires, tWireList& ToRemove, tWireList& ToAdd);

  bool IsBuilt() const { return built; }
  // Whether the other signals' wires that the pusher may move are left out of the
  // obstructions, for the next build: unless it is set, they are while the drawing
  // pushes obstacles (mode 2). Once the objects are collected, the answer is the one
  // they were collected with.
  void SetPushableWiresLeftOut(bool leftOut) { pushableWiresLeftOut = leftOut; }
  bool ArePushableWiresLeftOut() const;
  oSignal* GetRoutedSignal() const { return routedSignal; }
  int32_t GetLayer() const { return layer; }
  int32_t GetWidth() const { return width; }
  const cBox& GetBoardExtent() const { return boardExtent; }
  const tRing& GetBoardKeepIn() const { return boardKeepIn; }
  const std::vector<tObstructionPolygonPtr>& GetPolygons() const { return obstrPolyList; }
  // The dimension circles' arcs that stand in for them while the layer lives.
  const std::vector<std::unique_ptr<oAny>>& GetTemporaryObjects() const { return temporaryObjects; }
  size_t GetIndexedCount() const { return spatialIndex.size(); }
  const tPolyIndex& GetIndex() const { return spatialIndex; }
  // The outline of the indexed polygon made at its distance less 4, as MakeObstacleRing
  // makes it afresh from its source object; null when it cannot be made. Kept from walk
  // to walk while the object keeps the shape it had (see tFreshOutline); off, it is made
  // afresh at every call, for the reference the kept ones are compared with.
  const tPolygon* FreshOutline(uint32_t index);
  // Off, outlines and the answers about segments are worked out afresh at every call.
  void SetKeepOutlines(bool on);
  // How often the index was asked for the entries on a segment: the walks of one move
  // test the same segments against the same obstructions again after every detour and
  // in both directions, and the next move proposes most of the same segments again, so
  // a segment's entries, and whether it crosses each one's fresh outline and how far
  // along it meets its stored one, are kept for the segment while the layer lives.
  uint64_t GetSegmentQueries() const { return segmentQueries; }
  // How many walkarounds were answered by an earlier one of the same proposed line
  // string: the mouse comes back to the same grid points over and over while it
  // wanders round one place, and each walk there costs many times the placement of its
  // wires. An answer is reused only while every outline its walk read keeps its shape.
  uint64_t GetRepeatedWalks() const { return repeatedWalks; }
  // The index entries whose envelopes meet the segment, as the index's own query for
  // the segment gives them.
  void FindEntriesOnSegment(const tDoublePoint& a, const tDoublePoint& b, std::vector<PolyEntry>& entries) const;

  // ---- the steps of the build
  // The objects that obstruct, in the order plain objects, other signals, element
  // packages; the arcs of dimension circles join the temporary objects.
  void CollectObstructionObjects(std::vector<oAny*>& objects);
  void BuildObstructionPolygons(const std::vector<oAny*>& objects);
  // Drops polygons without outline, corrects the others and indexes their envelopes.
  void IndexObstructions();

  // ---- the steps of the walkaround
  // The last point pushed out of the obstructions, joined octilinearly.
  void MoveEndPointOut(tLineString& lineString);
  // Moves a point that lies inside obstructions to the outline of their union, just
  // outside it; true when it moved.
  bool PushPointOut(tDoublePoint& point);
  tWalkResult WalkAroundOneWay(const tLineString& lineString, const tIntersection& startPosition,
                               eContourDirection direction, bool endOutside, double costBound);
  // The first segment from the position on that enters an obstruction not visited, and
  // of its obstructions the one entered nearest to the segment's start.
  bool FindNextViolation(const tLineString& lineString, const tIntersection& from, tLayerViolation& violation);
  // Whether the line string runs into an obstruction anywhere; with leaveOutStart the
  // obstructions its first point lies in are left out.
  bool RunsThroughObstruction(const tLineString& lineString, bool leaveOutStart);
  // Replaces the stretches of the line string inside the obstruction, after the start
  // position, by ways along its outline; the resume position stays on the changed line
  // string. False when the line string crosses the outline fewer than twice; otherwise
  // entry and exit are valid when a detour was made.
  bool WalkAroundObstruction(tLineString& lineString, const tIntersection& start, tIntersection& resume,
                             const tLayerViolation& violation, eContourDirection direction, tIntersection& entry,
                             tIntersection& exit);
  // Cuts the line string at its first crossing with the outline of a board-edge object.
  bool CutAtBoardEdge(tLineString& lineString, const tIntersection& start, const tLayerViolation& violation);
  // Whether the stretch from start to resume runs back into one of the first three
  // obstructions visited; the line string is then cut at the first entry.
  bool CheckLoopBack(tLineString& lineString, tIntersection& start, tIntersection& resume,
                     const std::vector<uint32_t>& visited, const tLineString& original,
                     const tIntersection& firstEntry);

protected:
  // The polygon an index entry names; null, after a report, for an index past the list.
  cObstructionPolygon* PolygonOf(const PolyEntry& entry, const char* condition);
  // Touched holds the places of the obstructions united.
  void NudgeOutward(tDoublePoint& point, int edge, const tPolygon& united, const std::vector<uint32_t>& touched);
  void ClearVisited(const std::vector<uint32_t>& visited);

  // An outline made from a source object, with what it was made from: the walkaround
  // asks for the outlines of the same few obstructions at every mouse move. The router
  // changes no obstruction but wires of other signals, pushed and glossed in place when
  // the layer was built in another mode; a wire's outline depends on nothing but its
  // geometry, and every object's geometry moves its area.
  // A wire is told by its geometry alone, with no look at its area or its kind, which
  // lie on other lines of its record: the test runs for every obstruction of every walk.
  // The shape lies in the obstruction's marks (see tMarks) with the source object, and
  // the outline here: checking a kept outline reads one line of the marks and the object.
  struct tFreshOutline {
    tPolygon outline;
  };
  struct tKeptShape {
    const oAny* object = nullptr;
    const oWire* wireObject = nullptr;
    // A wire's ends, width, curve, cap and layer; any other object's area.
    int32_t shape[8] = {};
  };
  struct tSegmentKey {
    double ax, ay, bx, by;
    bool operator==(const tSegmentKey& other) const
    {
      return ax == other.ax && ay == other.ay && bx == other.bx && by == other.by;
    }
  };
  struct tSegmentKeyHash {
    size_t operator()(const tSegmentKey& key) const;
  };
  // One entry on a segment and what was told about the two of them.
  struct tSegmentCandidate {
    PolyEntry entry;
    int8_t crosses = -1;
    bool distanceKnown = false;
    double distance = 0;
  };
  struct tSegmentRecord {
    // The outlines' generation the answers were told for.
    uint32_t outlines = 0;
    // In the order of the polygon list.
    std::vector<tSegmentCandidate> candidates;
  };
  // The kept record of the segment, its answers forgotten when an outline was made again
  // since; off, the scratch record filled afresh.
  tSegmentRecord& SegmentRecord(const tDoublePoint& a, const tDoublePoint& b);
  void FillSegmentRecord(const tDoublePoint& a, const tDoublePoint& b, tSegmentRecord& record);
  void ForgetSegmentAnswers(tSegmentRecord& record);
  bool Crosses(const tDoublePoint& a, const tDoublePoint& b, tSegmentCandidate& candidate, const tPolygon& outline);
  double Distance(const tDoublePoint& a, const tDoublePoint& b, tSegmentCandidate& candidate);
  // While one walkaround runs nothing on the board moves: each outline is checked
  // against its object's shape once in it.
  struct tShapesSettled {
    explicit tShapesSettled(cObstructionLayer& layer);
    ~tShapesSettled();
    cObstructionLayer& layer;
  };
  static void TakeShapeOf(const oAny* object, tKeptShape& kept);
  static bool HasShapeOf(const tKeptShape& kept);

  oSignal* routedSignal;
  int32_t layer;
  int32_t width;
  std::optional<bool> pushableWiresLeftOut;
  bool built = false;
  cBox boardExtent;
  tRing boardKeepIn;
  std::vector<tObstructionPolygonPtr> obstrPolyList;
  tPolyIndex spatialIndex;
  tPolyIndex queryIndex;
  std::vector<std::unique_ptr<oAny>> temporaryObjects;
  bool keepOutlines = true;
  std::vector<tFreshOutline> freshOutlines;
  tPolygon madeOutline;
  // Moves on when an outline is made again for an object that changed its shape.
  uint32_t outlineGeneration = 0;
  std::unordered_map<tSegmentKey, tSegmentRecord, tSegmentKeyHash> segmentRecords;
  tSegmentRecord scratchRecord;
  uint64_t segmentQueries = 0;
  // Non-zero while a walkaround runs; an outline whose mark holds it was checked in it.
  uint32_t settledWalk = 0;
  uint32_t walkCount = 0;
  // What the walks ask of each obstruction they meet, side by side in one table by the
  // obstruction's place: read from the obstructions' and the kept outlines' own records,
  // each answer was a line of memory to wait for, at every candidate of every segment.
  struct alignas(64) tMarks {
    // The walkaround that last checked the kept outline against its object.
    uint32_t checkedInWalk = 0;
    // Whether an outline is kept, and whether it could be made.
    bool made = false;
    bool valid = false;
    // Set and cleared by a walk while it deals with the obstruction.
    bool visited = false;
    // What the kept outline was made from, while made is set.
    tKeptShape kept;
  };
  std::vector<tMarks> marks;
  // A finished walkaround: the way it found, and the outlines its walk read, by place.
  struct tWalkKeyHash {
    size_t operator()(const std::vector<double>& key) const;
  };
  struct tWalkAnswer {
    bool found = false;
    tLineString walked;
    std::vector<uint32_t> outlinesRead;
    // The outlines' generation when the walk ended: an outline made again since, by
    // whichever walk, may have been one it read.
    uint32_t outlines = 0;
  };
  bool WalkAroundLineString(tLineString& lineString);
  // Whether the outlines a kept answer's walk read still have the shapes they were made
  // from; those that changed are made again, so a miss leaves them current.
  bool OutlinesStillHold(const std::vector<uint32_t>& indices);
  std::unordered_map<std::vector<double>, tWalkAnswer, tWalkKeyHash> walkAnswers;
  // Set while a walkaround records the outlines it reads.
  std::vector<uint32_t>* outlinesRead = nullptr;
  uint64_t repeatedWalks = 0;
  // The polygons whose stored outlines hold the start of the last line string checked
  // whole, or touch it.
  bool startHeldKnown = false;
  tDoublePoint startHeldAt;
  std::vector<uint32_t> startHeld;
};
