// What the route commands, the routing engine, the board-schematic link and the board
// design manager share about the copper of a signal: the connectivity walks, the
// geometry of wire ends, the route width and drill of a signal, the wire bend style,
// and the object under the mouse where a route starts. The functions keep no state of
// their own; the walks mark what they reach with ofVisited and clear every mark they
// set before they return, so two walks must never run inside one another.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class cLayerSet;
class iRouter;
class oAny;
class oDrawing;
class oElement;
class oSignal;
class oWire;
struct ContactData;
struct PinPairs;

// Object pointers in walking order, not owned; a backward walk inserts at the front.
using tObjectList = std::deque<oAny*>;
// Which objects a search may answer; an empty function takes every object.
using tObjectPredicate = std::function<bool(oAny*)>;

// A direction of travel in internal units.
struct tDirection {
  int32_t dx = 0;
  int32_t dy = 0;
  constexpr bool operator==(const tDirection& other) const { return dx == other.dx && dy == other.dy; }
};

// ---- Connectivity walks

// Appends (out is not cleared) the other objects of obj's signal that join obj at the
// point: a via meets a via at its position when their spans share a layer, anything
// else when the candidate connects there on the layer. Where the spatial index is
// searched depends on what obj is: an airwire the copper layers, pads and vias; a pad
// the copper layers only; a via its span, pads and vias; a wire its own layer, pads and
// vias; anything else its own layer and vias.
void GetConnectedObjects(const oAny* Obj, tPoint point, int layer, tObjectList& out);
// Depth first from obj at the point, appending and marking every object reached; the
// marks stay for the caller.
void CollectConnectedAtPoint(oAny* Obj, tPoint point, int layer, tObjectList& out);
// The same at obj's first end and, when it differs, at its second end.
void CollectConnectedAtEnds(oAny* Obj, int layer, tObjectList& out);
// The seeds and everything connected to them (only the seeds when the first has no
// signal); out is replaced, an empty seed list leaves it as it is. No mark is left.
void CollectConnected(const std::vector<oAny*>& seeds, int layer, tObjectList& out);
// Adds obj at the back or the front and marks it visited.
void MarkAndAdd(oAny* Obj, bool atBack, tObjectList& out);
// The unbranched chain of wires and vias through obj, in order along the track: out is
// replaced. A via is extended backwards only. With stopAtBranch the walk ends at every
// joint of more than one object; without it the wire drawn on in the walking direction
// continues it. No mark is left.
void CollectTrack(oAny* Obj, int layer, tObjectList& out, bool stopAtBranch);
// One side of CollectTrack: from obj, entered at the point, onwards in the direction.
// The marks stay for the caller.
void ExtendTrack(oAny* Obj, tPoint point, int layer, bool forward, tObjectList& out, bool stopAtBranch);

// The objects, then the objects of their signals connected to their ends on the layer,
// each once in the order found: out is replaced. Objects outside a signal join nothing.
// No mark is left.
void CollectTrackObstacles(const std::vector<oAny*>& objects, int layer, std::vector<oAny*>& out);

// ---- Wire ends and directions

// Where a track continues after entering obj at the point.
tPoint GetOtherEnd(const oAny* Obj, tPoint ObjPoint);
// next joins obj end to end in the walking direction: forward its first end lies on
// obj's second end, backward its second end on obj's first end.
bool IsEndToEnd(bool forward, const oAny* Obj, const oAny* next);
// Two straight wires of non-zero length that point in exactly opposite directions.
bool IsFoldBack(const oAny* a, const oAny* b);
bool IsStraightWire(const oAny* Obj);
// A wire's ends; the centre of any other object.
tPoint GetFirstEnd(const oAny* Obj);
tPoint GetSecondEnd(const oAny* Obj);
// Nothing (more) is connected at that end: nothing else for a wire, at most one other
// object for a via or a contact.
bool IsOpenEnd(const oAny* Obj, tPoint point, int layer);
// No other object of the wire's signal touches the wire at the point on its layer; a
// wire outside a signal has nothing to touch.
bool IsFreeWireEnd(const oWire* wire, tPoint point);
// The same answer for the many ends of the wires of a signal, which meet in pairs: what
// lies at a point is looked up once for every wire that ends there. Good while the
// drawing does not change.
class cFreeWireEnds
{
public:
  bool IsFree(const oWire* wire, tPoint point);
  // A wire whose ends will be asked about. Where two wires noted of one signal end at
  // one point on one copper layer, each lies in the other's search there and meets its
  // end: that point is answered without a search. A chain of tracks has one at every
  // bend, and its ends are most of what a signal's airwires ask about.
  void NoteWire(const oWire* wire);

private:
  // A point on a layer of a drawing, or of a signal.
  struct tPlace {
    const void* owner;
    int32_t x, y;
    int layer;
    bool operator==(const tPlace& other) const
    {
      return owner == other.owner && x == other.x && y == other.y && layer == other.layer;
    }
  };
  struct tPlaceHash {
    size_t operator()(const tPlace& place) const;
  };
  struct tNotedEnd {
    const oWire* first = nullptr;
    // Another wire ends there too.
    bool shared = false;
  };
  std::unordered_map<tPlace, tNotedEnd, tPlaceHash> m_noted;
  std::unordered_map<tPlace, std::vector<oAny*>, tPlaceHash> m_found;
};
// A straight, unlocked, unheld copper wire of a signal, not an airwire and not the open
// end of the route in progress: the router may push it.
bool IsPushableWire(const oAny* Obj);
// The direction of travel at the wire's second end (an arc's tangent there, at a
// length of 1000000).
tDirection GetEndDirection(const oWire* wire);
// The nearest of the eight compass steps; the boundaries at 22.5 degrees either side of
// an axis belong to the axis.
tDirection GetCompassStep(tDirection direction);
tDirection GetEndCompassStep(const oWire* wire);
// The distance of the points, truncated, is at most half the width (integer division).
bool IsWithinHalfWidth(tPoint p, tPoint q, int32_t width);

// ---- Values of the drawing

// The larger of the signal's net class minimum and the current wire width / via drill.
int32_t GetRouteWidth(const oSignal* signal);
int32_t GetRouteDrill(const oSignal* signal);
// Wire bend style 0 or 4: the two that bend at a right angle.
bool IsOrthogonalBendStyle(const oDrawing* Drawing);
// Wire bend style 7, 8 or 9.
bool IsBendStyle7To9(const oDrawing* Drawing);

// ---- Where a route starts

// Takes the pick marks off the drawing's edited object and everything below it, as every
// route command does before it picks.
void ClearPickMarks(oDrawing* drawing);

// The object under the point at which a route starts, tried in this order: a contact or
// via on the current layer, a wire on it, the nearest airwire, a contact or via on the
// other shown copper layers, a wire on them. An object accept refuses lets the next
// attempt run. Null when nothing is found.
oAny* FindRouteStart(oDrawing* drawing, tPoint point, const tObjectPredicate& accept);
// The same attempts with another airwire step in third place.
using tAirwireStep = std::function<oWire*(tPoint point)>;
oAny* FindRouteStart(oDrawing* drawing, tPoint point, const tObjectPredicate& accept,
                     const tAirwireStep& airwireStep);
// The first object at the point on the layers, lowest layer number first, that is a
// hit on shown copper.
oAny* FindConnectableAt(oDrawing* drawing, tPoint point, const cLayerSet& layers, const tObjectPredicate& kind);
// obj belongs to a signal, is of the kind, and the point lies on its copper on one of
// the shown copper layers of the set.
bool IsHitOnShownCopper(oDrawing* drawing, oAny* Obj, tPoint point, const cLayerSet& layers,
                        const tObjectPredicate& kind);
// The point lies within 5 pixels of obj's copper on the layer (inside a hole is off
// the copper, its border on it).
bool IsPointOnCopper(oAny* Obj, tPoint point, int layer);
// The same with the tolerance given in drawing units (0: the copper itself).
bool IsPointOnCopperWithin(oAny* Obj, tPoint point, int layer, int32_t tolerance);
// The nearest airwire within 20 pixels among the nearest airwire of each signal whose
// airwires are shown; null while the airwire layer is not shown, unless the search is
// told to look past the layer.
oWire* FindNearestAirwire(oDrawing* drawing, tPoint point, const tObjectPredicate& accept,
                          bool evenWithLayerHidden = false);

// The two kinds FindRouteStart looks for.
bool IsContactOrVia(oAny* Obj);
bool IsAnyWire(oAny* Obj);

// Deletes every object of the list and empties it.
void DeleteAll(tObjectList& objects);

// ---- Quick-route jobs

// One job of the quick-route engine: an operation of the router on the drawing.
using tRouterJob = std::function<bool(iRouter* router, oDrawing* drawing)>;

// Runs the job with a bridge made for the board of the object's drawing and deleted
// again; false, without running it, for an object outside a board and, after telling
// the user, without an engine installed.
bool RunQuickRouteJob(oAny* objectInDrawing, const tRouterJob& job);
// One router operation each; null objects and empty lists answer false without a
// bridge.
bool RunRouteAirWire(oWire* airWire);
bool RunRouteSignal(oSignal* signal);
bool RunFanoutDevices(const std::vector<oElement*>& elements);
bool RunFanoutSignals(const std::vector<oSignal*>& signalList);
bool RunFanoutContacts(const std::vector<ContactData>& contacts);
bool RunRouteAirWires(const std::vector<oWire*>& airWires);
bool RunRoutePinPairs(const std::vector<PinPairs>& pinPairs);
bool RunRouteSignals(const std::vector<oSignal*>& signalList);
// The most airwires one engine job routes.
unsigned GetRouterMaxAirWires(oDrawing* drawing);
