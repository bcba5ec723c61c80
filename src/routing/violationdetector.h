// Whether copper that the router has just placed or moved keeps its clearances, and for
// the pusher which existing track is hit first and must be pushed. The detector works on
// the objects of the board, through the obstruction polygons the walkaround uses, and
// keeps no state between calls.
#pragma once

#include "geometry/primitiv.h"
#include "model/layerset.h"
#include "routing/contourmaker.h"

#include <cstdint>
#include <optional>
#include <vector>

class cDesignRules;
class oAny;
class oDrawing;
class oSignal;
class oWire;

// One violation: the object, the object it comes too close to, and where the object's
// centre line first enters the violator's polygon ((-1, -1) when no point was asked
// for or found).
struct tViolation {
  oAny* object = nullptr;
  oAny* violator = nullptr;
  tPoint point{-1, -1};
};

using tViolationList = std::vector<tViolation>;

// True when the pair violates its clearance; one of the two must be a straight wire of
// a signal. With a point output it receives the crossing nearest to the wire's first
// end.
bool Violates(oAny* A, oAny* B, tPoint* point = nullptr);
// One wire, as its line string, against one object.
bool ViolatesWire(const oWire* wire, const tLineString& lineString, oAny* candidate, tPoint* point);
// How far the grown shape, by the distance, of a straight wire of at least four units
// can reach from the wire's centre line, with the outline kind it is asked for in (0
// the extent box); false for any other object.
bool GetWireShapeReachBound(const oAny* candidate, int32_t kind, int32_t distance, double& reach);
// For a via, pad or SMD, a point and how far from it the object's grown shape, by the
// distance, on any layer and in either outline kind, can reach; false for any other
// object.
bool GetContactShapeReachBound(const oAny* candidate, int32_t distance, tDoublePoint& centre, double& reach);
// True only where the segments pq and ab are surely further apart than the bound: one
// lies wholly to one side of the other's line and more than a unit beyond the bound
// from it. False says nothing.
bool AreSegmentsSurelyFurtherApart(tPoint p, tPoint q, tPoint a, tPoint b, double bound);
// True at the first object near the object on its own layer that it violates. For a
// straight wire of a signal, the signal wire found in the way of the last wire with the
// same ends, width, layer and signal is tested first: while it is still on the board
// where the search would meet it and still in the way, the answer is yes without the
// search.
bool HasViolation(oAny* object);
// Forgets the wires in the way that the searches of this thread remember.
void ForgetViolatorGuesses();
// What earlier searches with the same object found of its neighbours, for a caller that
// knows that neither changed since: the neighbours it was tested with and kept clear
// of, in address order, and the one it violated.
struct tKnownNeighbours {
  std::vector<const oAny*> clear;
  const oAny* violator = nullptr;
  // What decides the neighbours a search meets and their order, for the search that
  // found the violator: made by HasViolation, none for answers planted by a caller.
  struct tPlace {
    const oDrawing* drawing = nullptr;
    cBox box;
    cLayerSet layers;
    const oSignal* signal = nullptr;
    // The object itself where an index holds it: its own search leaves it out.
    const oAny* indexed = nullptr;
    uint64_t indexChanges = 0;
    bool operator==(const tPlace& other) const;
  };
  std::optional<tPlace> place;
};
// The same answer, with the known neighbours passed over without a test and the newly
// tested ones added; a remembered wire in the way that is not known clear answers first,
// as for the search alone, and becomes the known violator. The order of the search
// stays, so every neighbour that the search alone would test is tested once. Where the
// violator was found from the same place, and no index has changed since, the search
// would pass over the same neighbours and stop at it again without a test: the answer is
// given without the search.
bool HasViolation(oAny* object, tKnownNeighbours& known);

// The layers on which objects can conflict with the object on the layer; none outside
// the copper layers 1 to 16.
cLayerSet GetCheckLayers(const oAny* object, int layer);
// The largest clearance the drawing's rules demand; false without rules.
bool GetRouteMaxClearance(const oDrawing* drawing, int& clearance);
// While one is open on the thread, the largest clearance of the rules is worked out
// once: the searches of one handled path ask for it for every object they look at, and
// the rules stay as they are meanwhile. Nested scopes belong to the outermost one.
class cMaxClearanceScope {
public:
  cMaxClearanceScope();
  ~cMaxClearanceScope();
  cMaxClearanceScope(const cMaxClearanceScope&) = delete;
  cMaxClearanceScope& operator=(const cMaxClearanceScope&) = delete;

private:
  friend bool GetRouteMaxClearance(const oDrawing* drawing, int& clearance);
  bool m_outermost;
  const cDesignRules* m_rules = nullptr;
  int m_clearance = 0;
};
// The object's extent grown by the largest clearance its drawing's rules demand.
cBox GetNeighbourhoodBox(const oAny* object);
// Appends, in the order of the spatial query, the objects on the check layers whose
// boxes meet the box: not the object itself, not of its signal, and no polygon of a
// signal.
void CollectObjectsInBox(const oAny* object, int layer, const cBox& box, std::vector<oAny*>& out);
// A wire the router may move: unlocked, straight, of a signal, not an airwire.
bool IsMovableWire(const oAny* object);

// The answers of earlier pair tests, for the pusher: its searches go over the same path
// objects again after each track they push, and the next mouse step proposes most of
// the same wires again. An answer is kept for a straight wire of a signal against a
// neighbour whose grown shape the object polygon map holds, and it is taken again only
// for the same wire ends and the same shape key (the neighbour's serial, the layer, the
// outline kind, the distance) while the map has not been emptied: the map never
// replaces a shape, and the test reads nothing else of the neighbour but the ends of a
// neighbour wire, and those only to pass over wires that cannot meet its shape. Main
// thread only, like the map.
class cPairAnswerMemo {
public:
  struct tKey {
    int32_t serial = 0, layer = 0, kind = 0, distance = 0;
    // The wire's ends in its order.
    tPoint a, b;
    bool operator==(const tKey& other) const;
  };
  struct tAnswer {
    bool hit = false;
    // With a hit, whether the crossing nearest to the wire's first end was looked for.
    bool pointKnown = false;
    tPoint point{-1, -1};
  };

  // Forgets every answer when the polygon map was emptied since the last call.
  void Follow();
  // The answer kept under the key; null when there is none. It stays valid until the
  // next Store or Clear.
  tAnswer* Find(const tKey& key);
  void Store(const tKey& key, const tAnswer& answer);
  void Clear();
  size_t Size() const { return m_size; }

  // The most answers kept: the table is emptied whole before it would hold more.
  static constexpr size_t MaxAnswers = size_t(1) << 17;

private:
  // A search asks for thousands of pairs a step, most of them once or twice: the answers
  // lie in one open table, probed linearly from the slot the key's hash names, so a
  // look-up reads one or two neighbouring slots instead of a bucket and a node, and a
  // new answer takes no allocation. A slot holds an answer of the current generation
  // only; emptying the table starts a new generation.
  struct tSlot {
    tKey key;
    tAnswer answer;
    uint32_t generation = 0;
  };
  static constexpr size_t SlotCount = MaxAnswers * 2;
  static size_t SlotOf(const tKey& key);
  std::vector<tSlot> m_slots;
  uint32_t m_generation = 1;
  size_t m_size = 0;
  uint64_t m_mapClears = 0;
};

// Appends one record for every neighbour the object violates; neighbours marked 0x8000
// (waiting in the pusher's queue) and pairs in which neither is a movable wire are
// passed over. With onlySignal given, so are the neighbours that do not belong to it,
// without a look at their shapes. With a memo, pairs it answers are not tested again.
void CollectViolations(oAny* object, int layer, tViolationList& out, bool wantPoints,
                       const oSignal* onlySignal = nullptr, cPairAnswerMemo* memo = nullptr);

// The track to push for a path: true when nothing blocks the push, that is when there
// is no violation (the outputs stay untouched), when the closest violator belongs to no
// signal (it alone goes to the list, with the given layer, and the records are those of
// the first object that has any), or when the track found holds every violating wire of
// the closest violator's signal.
bool FindClosestViolation(const std::vector<oAny*>& objects, int layer, std::vector<oAny*>& out,
                          uint8_t& outLayer, int32_t& outWidth, tViolationList& records,
                          cPairAnswerMemo* memo = nullptr);
// The stretch of the closest violator's track on the layer from the first to the last
// of its objects that the violator list holds, in track order.
void ExpandPath(oAny* ClosestViolator, const std::vector<oAny*>& violators, int layer, std::vector<oAny*>& out);
// True when the closest violator is no wire the pusher may move, else when every
// violator of its signal is in the expanded path.
bool IsExpandedPathComplete(const oAny* ClosestViolator, const std::vector<oAny*>& violators,
                            const std::vector<oAny*>& expanded);
// The widest wire of the signal among the violators, 0 when there is none.
int32_t GetViolatorWidth(const oSignal* signal, const std::vector<oAny*>& violators);
