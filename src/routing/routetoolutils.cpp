/*
 * Answers the questions routing commands ask about a drawing: what is connected to an object,
 * which object a route may start from, which width and drill apply, and which job the quick router
 * runs. The connectivity walks all rest on one search for the objects of the same signal at a
 * point, and they mark what they have met with ofVisited in the objects themselves. A walk
 * therefore needs unmarked objects when it starts, and someone has to clear the marks when it
 * ends. The start search goes through layers and kinds of objects in a fixed order of preference.
 */
#include "routing/routetoolutils.h"

#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/dflayers.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/contourmaker.h"
#include "routing/obstructionpolygon.h"
#include "routing/simplifyda.h"
#include "settings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace RouteToolDetail {

constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;
// How near the mouse must come to copper and to an airwire, in pixels of the canvas.
constexpr int CopperTolerancePixels = 5;
constexpr int AirwireReachPixels = 20;

bool IsCopperLayer(int layer)
{
  return layer >= 1 && layer <= 16;
}

bool IsVisited(const oAny* object)
{
  return object->HasFlags(ofVisited);
}

// A mark left behind would make the next walk pass the object by as already seen.
void ClearVisited(const tObjectList& objects)
{
  for (oAny* object : objects)
    object->ClearFlags(ofVisited);
}

// An empty predicate accepts every object.
bool Accepts(const tObjectPredicate& predicate, oAny* object)
{
  return !predicate || predicate(object);
}

// Which layers can hold something that meets the object. An airwire may end on copper of any
// signal layer, while a wire looks only at its own layer and at those of pads and vias.
cLayerSet SearchLayers(const oAny* object)
{
  const int own = object->GetLayer();
  cLayerSet layers;
  if (own == WireKinds::UnroutedLayer) {
    layers = SignalLayers;
    layers.Insert(PadsLayer);
    layers.Insert(ViasLayer);
  } else if (own == PadsLayer) {
    layers = SignalLayers;
  } else if (const oVia* via = object->ToVia()) {
    const uint8_t span = via->GetSpan();
    // The span holds the first layer less one in its low four bits and the last less one in its
    // high four: 0xF0 is 1 to 16, 0x30 is 1 to 4.
    const int first = (span & 0x0F) + 1, last = (span >> 4) + 1;
    if (last >= first)
      layers.InsertRange(first, last);
    layers.Insert(PadsLayer);
    layers.Insert(ViasLayer);
  } else if (object->ToWire()) {
    layers.Insert(own);
    layers.Insert(PadsLayer);
    layers.Insert(ViasLayer);
  } else {
    layers.Insert(own);
    layers.Insert(ViasLayer);
  }
  return layers;
}

// A number of canvas pixels in drawing units; 0 when the drawing is shown nowhere.
int32_t PixelsOfWindow(cDrawWindow* DrawWindow, int pixels)
{
  if (!KELVO_ASSERT(DrawWindow))
    return 0;
  const cDisplayDevice* device = DrawWindow->GetDisplayDevice();
  return device ? device->PixelsToLength(pixels) : 0;
}

cLayerSet ShownLayers(const oDrawing* drawing, const cLayerSet& candidates)
{
  cLayerSet shown;
  const cLayerInfo& info = drawing->GetSettings().GetLayerInfo();
  // An empty set is turned away before its first and last layer are asked for.
  if (candidates.IsEmpty())
    return shown;
  for (int layer = candidates.First(); layer <= candidates.Last(); ++layer)
    if (candidates.Contains(layer) && info.IsVisible(layer))
      shown.Insert(layer);
  return shown;
}

// Whether the candidate, found at the point, is another object of obj's signal that
// meets obj there on the layer; vias meet vias where they stand and their spans share
// a layer.
bool ConnectsTo(const oAny* Obj, const oSignal* Signal, const oAny* candidate, tPoint point, int layer)
{
  if (candidate == Obj || candidate->Signal() != Signal)
    return false;
  const oVia* via = Obj->ToVia();
  const oVia* other = candidate->ToVia();
  return via && other ? other->Location() == via->Location() && ViaSpanOverlap(via->GetSpan(), other->GetSpan()) > 0
                      : candidate->ConnectsAt(point.x, point.y, layer);
}

// GetConnectedObjects into any list that appends: the walks keep their candidates in
// vectors, which cost far less to make than the callers' lists.
template <class List>
void AppendConnected(const oAny* Obj, tPoint point, int layer, List& out)
{
  if (!Obj)
    return;
  oSignal* Signal = Obj->Signal();
  KELVO_ASSERT(Signal);
  const oDrawing* drawing = Obj->GetOwnerDrawing();
  // An object outside a drawing has nothing to search and adds nothing. The list is only appended
  // to, so a caller can gather both ends of an object in one list.
  if (!drawing)
    return;
  std::vector<oAny*> found;
  drawing->FindObjectsAtPoint(point.x, point.y, SearchLayers(Obj), found);
  for (oAny* candidate : found)
    if (ConnectsTo(Obj, Signal, candidate, point, layer))
      out.push_back(candidate);
}

// One step of the depth-first flood: the objects met at a point of obj and how far
// they have been followed; the second end of obj is still to come when pending.
struct tFloodFrame {
  oAny* object = nullptr;
  std::vector<oAny*> candidates;
  size_t next = 0;
  bool secondEndPending = false;
};

tFloodFrame FrameAtEnds(oAny* object, int layer)
{
  tFloodFrame frame;
  frame.object = object;
  AppendConnected(object, GetFirstEnd(object), layer, frame.candidates);
  // Vias, contacts and zero-length wires have both ends at one point, which is not searched twice.
  frame.secondEndPending = GetSecondEnd(object) != GetFirstEnd(object);
  return frame;
}

// The flood runs on a stack of its own: a signal may be thousands of objects deep.
// The visiting order is that of the plain recursion, a candidate tested for its mark
// only when its turn comes.
void Flood(std::vector<tFloodFrame>& stack, int layer, tObjectList& out)
{
  while (!stack.empty()) {
    tFloodFrame& top = stack.back();
    if (top.next < top.candidates.size()) {
      // The position moves on before the candidate is followed, so that this frame resumes with
      // the next one once the deeper frames are gone.
      oAny* candidate = top.candidates[top.next++];
      if (IsVisited(candidate))
        continue;
      MarkAndAdd(candidate, true, out);
      // The push may move all frames in memory; top must not be used after it.
      stack.push_back(FrameAtEnds(candidate, layer));
    } else if (top.secondEndPending) {
      // The candidates of the first end are used up by now, so their list is reused for the second
      // end.
      top.secondEndPending = false;
      top.candidates.clear();
      top.next = 0;
      AppendConnected(top.object, GetSecondEnd(top.object), layer, top.candidates);
    } else {
      stack.pop_back();
    }
  }
}

bool IsZeroLengthWire(const oAny* object)
{
  const oWire* wire = object->ToWire();
  return wire && wire->x1 == wire->x2 && wire->y1 == wire->y2;
}

} // namespace RouteToolDetail

using namespace RouteToolDetail;

// ---------------------------------------------------------------------------------
// Connectivity walks

void GetConnectedObjects(const oAny* Obj, tPoint point, int layer, tObjectList& out)
{
  AppendConnected(Obj, point, layer, out);
}

// Starts from a single point of Obj and does not follow its other end by itself. Obj is neither
// marked nor added here; unless the caller has marked it, its neighbours meet it again at the same
// point and the flood runs on through it. The marks of the objects added stay set for the caller
// to clear.
void CollectConnectedAtPoint(oAny* Obj, tPoint point, int layer, tObjectList& out)
{
  std::vector<tFloodFrame> stack(1);
  stack.back().object = Obj;
  AppendConnected(Obj, point, layer, stack.back().candidates);
  Flood(stack, layer, out);
}

// Like CollectConnectedAtPoint this leaves the marks set, which lets CollectConnected run it for
// several seeds without taking an object twice.
void CollectConnectedAtEnds(oAny* Obj, int layer, tObjectList& out)
{
  std::vector<tFloodFrame> stack;
  stack.push_back(FrameAtEnds(Obj, layer));
  Flood(stack, layer, out);
}

void CollectConnected(const std::vector<oAny*>& seeds, int layer, tObjectList& out)
{
  if (seeds.empty())
    return;
  out.clear();
  // All seeds are marked before the first flood, so they head the list and no flood adds one of
  // them again.
  for (oAny* seed : seeds)
    MarkAndAdd(seed, true, out);
  // The first seed's signal decides for all of them. Without a signal there is no connectivity,
  // and the result is the seeds alone.
  if (seeds.front()->Signal())
    for (oAny* seed : seeds)
      CollectConnectedAtEnds(seed, layer, out);
  ClearVisited(out);
}

// Marking and adding belong together: the mark is how the walks know that an object is in the list
// already.
void MarkAndAdd(oAny* Obj, bool atBack, tObjectList& out)
{
  if (atBack)
    out.push_back(Obj);
  else
    out.push_front(Obj);
  Obj->SetFlags(ofVisited);
}

// The result is in track order: what lies beyond the first end goes to the front of the list, what
// lies beyond the second end to the back. A contact, or an object without a signal, is returned
// alone.
void CollectTrack(oAny* Obj, int layer, tObjectList& out, bool stopAtBranch)
{
  out.clear();
  if (!Obj)
    return;
  MarkAndAdd(Obj, true, out);
  if ((Obj->ToWire() || Obj->ToVia()) && Obj->Signal()) {
    ExtendTrack(Obj, GetFirstEnd(Obj), layer, false, out, stopAtBranch);
    // A via has just one point, so the first call has already covered it.
    if (Obj->ToWire())
      ExtendTrack(Obj, GetSecondEnd(Obj), layer, true, out, stopAtBranch);
  }
  ClearVisited(out);
}

// Each step prefers an unvisited contact or via, then a sole candidate. With several candidates it
// goes on only if exactly one wire continues in the same drawing sense without doubling back. A
// contact is still added, but ends the walk.
void ExtendTrack(oAny* Obj, tPoint point, int layer, bool forward, tObjectList& out, bool stopAtBranch)
{
  // One object per step, as a loop: a track may be thousands of wires long.
  while (Obj && !Obj->ToContact()) {
    std::vector<oAny*> candidates;
    AppendConnected(Obj, point, layer, candidates);
    oAny* next = nullptr;
    for (oAny* candidate : candidates)
      if (!IsVisited(candidate) && (candidate->ToContact() || candidate->ToVia())) {
        next = candidate;
        break;
      }
    if (!next && candidates.size() == 1) {
      // The track has come back to an object it already holds, so it is closed.
      if (IsVisited(candidates.front()))
        return;
      next = candidates.front();
    } else if (!next) {
      if (stopAtBranch || candidates.empty())
        return;
      for (oAny* candidate : candidates) {
        // Behind a via the point does not change, so the wire the walk came from is among the
        // candidates again; its mark rules it out.
        if (IsVisited(candidate) || IsZeroLengthWire(candidate))
          continue;
        if (!IsEndToEnd(forward, Obj, candidate) || IsFoldBack(Obj, candidate))
          continue;
        if (next)
          return; // a second way on: the branch is ambiguous
        next = candidate;
      }
      if (!next)
        return;
    }
    // The next search has to start from the far end of the new object. This must use the old
    // point, by which the near end is recognised.
    point = GetOtherEnd(next, point);
    MarkAndAdd(next, forward, out);
    Obj = next;
  }
}

// ---------------------------------------------------------------------------------
// Wire ends and directions

void CollectTrackObstacles(const std::vector<oAny*>& objects, int layer, std::vector<oAny*>& out)
{
  // The result holds the given objects first and then their direct neighbours, each once;
  // neighbours of neighbours are not followed.
  out.clear();
  const auto take = [&out](oAny* object) {
    if (!IsVisited(object)) {
      object->SetFlags(ofVisited);
      out.push_back(object);
    }
  };
  for (oAny* object : objects)
    take(object);
  for (oAny* object : objects) {
    if (!object->Signal())
      continue;
    const tPoint first = GetFirstEnd(object), second = GetSecondEnd(object);
    tObjectList connected;
    GetConnectedObjects(object, first, layer, connected);
    // The list is appended to, so an object that meets both ends appears in it twice; take lets it
    // through once.
    if (second != first)
      GetConnectedObjects(object, second, layer, connected);
    for (oAny* other : connected)
      take(other);
  }
  // Every object in the list was marked by take, so this removes just the marks set here. An
  // object that arrived already marked is left out and keeps its mark.
  for (oAny* object : out)
    object->ClearFlags(ofVisited);
}

// The point must be exactly one of the object's ends, as nothing is rounded or snapped. Contacts
// and vias have one point, so it comes back unchanged.
tPoint GetOtherEnd(const oAny* Obj, tPoint ObjPoint)
{
  if (const oWire* Wire = Obj->ToWire()) {
    if (Wire->OneEnd() == ObjPoint)
      return Wire->OtherEnd();
    KELVO_ASSERT(Wire->OtherEnd() == ObjPoint);
    return Wire->OneEnd();
  }
  if (Obj->ToContact() || Obj->ToContactRef())
    return ObjPoint;
  if (const oVia* Via = Obj->ToVia()) {
    KELVO_ASSERT(Via->Location() == ObjPoint);
    return ObjPoint;
  }
  KELVO_ASSERT(false);
  return ObjPoint;
}

// Forward, the next object must start where Obj ends; backward, it must end where Obj starts.
// Wires drawn against each other therefore fail even though they touch.
bool IsEndToEnd(bool forward, const oAny* Obj, const oAny* next)
{
  return forward ? GetFirstEnd(next) == GetSecondEnd(Obj) : GetSecondEnd(next) == GetFirstEnd(Obj);
}

bool IsFoldBack(const oAny* a, const oAny* b)
{
  // A zero-length wire would give a sum of 0 below and pass for a fold back with any wire.
  if (!IsStraightWire(a) || !IsStraightWire(b) || IsZeroLengthWire(a) || IsZeroLengthWire(b))
    return false;
  const oWire* first = a->ToWire();
  const oWire* second = b->ToWire();
  const double ax = double(first->x2) - first->x1, ay = double(first->y2) - first->y1;
  const double bx = double(second->x2) - second->x1, by = double(second->y2) - second->y1;
  // For opposite directions the dot product equals minus the product of the lengths, so the sum
  // vanishes. (10, 0) with (-5, 0) gives -50 + 50 = 0, while (10, 0) with (5, 0) gives 100. The
  // small tolerance absorbs rounding.
  return std::fabs(ax * bx + ay * by + std::hypot(ax, ay) * std::hypot(bx, by)) <= 1e-5;
}

bool IsStraightWire(const oAny* Obj)
{
  const oWire* wire = Obj ? Obj->ToWire() : nullptr;
  return wire && wire->curve == 0;
}

namespace RouteToolDetail {
tPoint EndOf(const oAny* object, bool second)
{
  if (const oWire* wire = object->ToWire())
    return wire->GetEndPoint(second);
  // Objects other than wires answer with their centre for both ends; the walks rely on the two
  // being equal to search such an object once.
  tPoint centre;
  object->GetCenter(centre.x, centre.y);
  return centre;
}
} // namespace RouteToolDetail

tPoint GetFirstEnd(const oAny* Obj)
{
  return EndOf(Obj, false);
}

tPoint GetSecondEnd(const oAny* Obj)
{
  return EndOf(Obj, true);
}

// A wire end is open when nothing else meets it, and is judged on the wire's own layer instead of
// the one passed in. A via or contact stays open with one object connected and closes with the
// second.
bool IsOpenEnd(const oAny* Obj, tPoint point, int layer)
{
  if (const oWire* wire = Obj->ToWire())
    return IsFreeWireEnd(wire, point);
  if (Obj->ToVia() || Obj->ToContact()) {
    tObjectList connected;
    GetConnectedObjects(Obj, point, layer, connected);
    return connected.size() < 2;
  }
  KELVO_ASSERT(false);
  return false;
}

bool IsFreeWireEnd(const oWire* wire, tPoint point)
{
  // A missing wire, or one without a signal, has nothing it could connect to and counts as free.
  if (!wire || !wire->Signal())
    return true;
  tObjectList connected;
  GetConnectedObjects(wire, point, wire->layer, connected);
  return connected.empty();
}

size_t cFreeWireEnds::tPlaceHash::operator()(const tPlace& place) const
{
  // The casts to 32 bits keep a negative y from spreading its sign over the half that holds x.
  const uint64_t point = (uint64_t(uint32_t(place.x)) << 32 | uint32_t(place.y)) * 0x9E3779B97F4A7C15ull;
  return size_t(point ^ (uint64_t(reinterpret_cast<uintptr_t>(place.owner)) + uint64_t(place.layer)) * 0xC2B2AE3D27D4EB4Full);
}

namespace {

// A wire of a signal in a drawing that the search of another wire's end on its layer
// finds, and that meets that end whenever it ends there too: a copper one.
bool IsCopperWire(const oWire* wire)
{
  return !wire->IsAirWire() && IsCopperLayer(wire->layer);
}

} // namespace

// Records both ends of a copper wire, so that IsFree can often say no without searching the
// drawing. Noting a wire again, or one whose ends coincide, does not make the place shared; only a
// second wire does. Places are kept as they are at the time of the call.
void cFreeWireEnds::NoteWire(const oWire* wire)
{
  if (!wire || !IsCopperWire(wire) || !wire->Signal() || !wire->GetOwnerDrawing())
    return;
  for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
    tNotedEnd& noted = m_noted[tPlace{wire->Signal(), end.x, end.y, wire->layer}];
    if (!noted.first)
      noted.first = wire;
    else if (noted.first != wire)
      noted.shared = true;
  }
}

bool cFreeWireEnds::IsFree(const oWire* wire, tPoint point)
{
  if (!wire)
    return true;
  const oSignal* signal = wire->Signal();
  const oDrawing* drawing = signal ? wire->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return true;
  // A note can only prove that an end is taken. When it names no other wire the search still has
  // to decide, since vias, contacts and wires that were not noted may be there.
  if (!m_noted.empty() && IsCopperWire(wire)) {
    const auto noted = m_noted.find(tPlace{signal, point.x, point.y, wire->layer});
    if (noted != m_noted.end() && (noted->second.shared || noted->second.first != wire))
      return false;
  }
  // The search's layers follow the wire's own layer alone.
  const auto [place, made] = m_found.try_emplace(tPlace{drawing, point.x, point.y, wire->GetLayer()});
  // The first question about a place searches, and later ones reuse its list. The key names the
  // drawing and no signal, so wires of different signals share a list, and ConnectsTo sorts out
  // the signal below. Later changes to the drawing do not reach a list already made.
  if (made)
    drawing->FindObjectsAtPoint(point.x, point.y, SearchLayers(wire), place->second);
  return std::none_of(place->second.begin(), place->second.end(), [&](const oAny* candidate) {
    return ConnectsTo(wire, signal, candidate, point, wire->layer);
  });
}

// Arcs, airwires, locked or held wires and those carrying a route mark stay where they are.
// CollectViaObstacles leaves out the wires that pass here when its drawing is in obstacle mode 2.
bool IsPushableWire(const oAny* Obj)
{
  const oWire* wire = Obj ? Obj->ToWire() : nullptr;
  return wire && Obj->Signal() && !wire->IsAirWire() && wire->GetRouteMark() == 0 && wire->curve == 0 &&
         !wire->IsLocked() && !wire->HasFlags(ofHold) && IsCopperLayer(wire->layer);
}

// The direction in which the wire arrives at its second end. A straight wire gives its full
// vector, an arc its tangent scaled to a length of 1000000, so only the directions of two results
// can be compared, not their lengths.
tDirection GetEndDirection(const oWire* wire)
{
  if (wire->curve == 0)
    return {wire->x2 - wire->x1, wire->y2 - wire->y1};
  double cx = 0, cy = 0;
  wire->GetArcCenter(cx, cy);
  // The tangent stands at a right angle to the radius, on the side given by the sign of the curve.
  // With the centre at (0, 0), the end at (10, 0) and a positive curve it points to 90 degrees,
  // which gives (0, 1000000).
  double degrees = std::atan2(wire->y2 - cy, wire->x2 - cx) * 180.0 / M_PI + (wire->curve > 0 ? 90.0 : -90.0);
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0)
    degrees += 360.0;
  const double radians = degrees * M_PI / 180.0;
  return {int32_t(std::lround(std::cos(radians) * 1000000.0)), int32_t(std::lround(std::sin(radians) * 1000000.0))};
}

// Rounds to the nearest of eight directions: (10, 3) lies at about 17 degrees and gives (1, 0),
// (10, 5) at about 27 and gives (1, 1). A direction of zero length counts as angle 0 and gives (1,
// 0).
tDirection GetCompassStep(tDirection direction)
{
  double angle = 0;
  if (direction.dx != 0 || direction.dy != 0) {
    angle = std::atan2(double(direction.dy), double(direction.dx)) * 180.0 / M_PI;
    if (angle < 0)
      angle += 360.0;
    if (angle >= 360.0)
      angle -= 360.0;
  }
  // The axis sectors hold their boundaries, the diagonal ones lie strictly between.
  if (angle >= 337.5 || angle <= 22.5)
    return {1, 0};
  if (angle < 67.5)
    return {1, 1};
  if (angle <= 112.5)
    return {0, 1};
  if (angle < 157.5)
    return {-1, 1};
  if (angle <= 202.5)
    return {-1, 0};
  if (angle < 247.5)
    return {-1, -1};
  if (angle <= 292.5)
    return {0, -1};
  return {1, -1};
}

tDirection GetEndCompassStep(const oWire* wire)
{
  return GetCompassStep(GetEndDirection(wire));
}

bool IsWithinHalfWidth(tPoint p, tPoint q, int32_t width)
{
  // Both sides drop their fraction. Points 3.6 apart count as 3 and so lie within half of a width
  // of 7, which is 3 as well.
  const int64_t distance = int64_t(std::hypot(double(p.x) - q.x, double(p.y) - q.y));
  return distance <= width / 2;
}

// ---------------------------------------------------------------------------------
// Values of the drawing

namespace RouteToolDetail {
// The net-class minimum and the current value of a parameter list, the larger one.
int32_t RouteValue(const oSignal* signal, bool drill)
{
  // A signal outside a drawing yields 0, which callers must not take for a usable width or drill.
  // Without design rules the drawing's current value stands alone.
  const oDrawing* Drawing = signal ? signal->GetOwnerDrawing() : nullptr;
  if (!KELVO_ASSERT(Drawing))
    return 0;
  const cDrawingSettings& settings = Drawing->GetSettings();
  const int32_t current = drill ? settings.viaDrill.GetCurrent() : settings.wireWidth.GetCurrent();
  const cDesignRules* rules = Drawing->GetDesignRules();
  if (!rules)
    return current;
  return std::max(current, int32_t(drill ? rules->GetMinDrill(signal->netClass) : rules->GetMinWidth(signal->netClass)));
}
} // namespace RouteToolDetail

int32_t GetRouteWidth(const oSignal* signal)
{
  return RouteValue(signal, false);
}

int32_t GetRouteDrill(const oSignal* signal)
{
  return RouteValue(signal, true);
}

bool IsOrthogonalBendStyle(const oDrawing* Drawing)
{
  if (!KELVO_ASSERT(Drawing))
    return false;
  const int bend = Drawing->GetSettings().wireBend;
  // Narrower than IsRightAngleBendStyle in routesegments.cpp, which also takes the rounded style
  // 9.
  return bend == 0 || bend == 4;
}

bool IsBendStyle7To9(const oDrawing* Drawing)
{
  if (!KELVO_ASSERT(Drawing))
    return false;
  const int bend = Drawing->GetSettings().wireBend;
  return bend >= 7 && bend <= 9;
}

// ---------------------------------------------------------------------------------
// Where a route starts

bool IsContactOrVia(oAny* Obj)
{
  return Obj->ToContact() || Obj->ToVia();
}

bool IsAnyWire(oAny* Obj)
{
  return Obj->ToWire() != nullptr;
}

void ClearPickMarks(oDrawing* drawing)
{
  constexpr uint32_t PickMarks = ofMarked | ofMarkedInside;
  if (oAny* edited = drawing ? drawing->GetRootObject() : nullptr)
    edited->ClearFlagsRecursive(PickMarks);
}

oAny* FindRouteStart(oDrawing* drawing, tPoint point, const tObjectPredicate& accept)
{
  return FindRouteStart(drawing, point, accept,
                        [&](tPoint at) { return FindNearestAirwire(drawing, at, accept); });
}

oAny* FindRouteStart(oDrawing* drawing, tPoint point, const tObjectPredicate& accept,
                     const tAirwireStep& airwireStep)
{
  if (!drawing)
    return nullptr;
  const int current = drawing->GetSettings().GetCurrentLayer();
  const cLayerSet others = ShownLayers(drawing, SignalLayers - current);
  cLayerSet first{current};
  // Pads and vias are found through these two layers, but IsHitOnShownCopper does not accept a hit
  // on them: the point must still touch the object's copper on the current layer, and that layer
  // must be visible.
  first.Insert(ViasLayer);
  first.Insert(PadsLayer);
  cLayerSet othersAndPads = others;
  othersAndPads.Insert(PadsLayer);
  othersAndPads.Insert(ViasLayer);
  // The order is the order of preference: pad or via on the current layer, wire there, airwire,
  // then pads or vias and at last wires on the other visible layers. As functions, the later
  // searches run only when the earlier ones yield nothing.
  const std::function<oAny*()> attempts[] = {
      [&] { return FindConnectableAt(drawing, point, first, IsContactOrVia); },
      [&] { return FindConnectableAt(drawing, point, cLayerSet{current}, IsAnyWire); },
      [&]() -> oAny* { return airwireStep ? airwireStep(point) : nullptr; },
      [&] { return FindConnectableAt(drawing, point, othersAndPads, IsContactOrVia); },
      [&] { return FindConnectableAt(drawing, point, others, IsAnyWire); },
  };
  // When the predicate refuses what a step has found, the next step is tried, not the next object
  // within the same step.
  for (const auto& attempt : attempts)
    if (oAny* found = attempt(); found && Accepts(accept, found))
      return found;
  return nullptr;
}

// The first hit wins, in the order in which the drawing returns the objects.
oAny* FindConnectableAt(oDrawing* drawing, tPoint point, const cLayerSet& layers, const tObjectPredicate& kind)
{
  std::vector<oAny*> found;
  drawing->FindObjectsAtPoint(point.x, point.y, layers, found);
  for (oAny* object : found)
    if (IsHitOnShownCopper(drawing, object, point, layers, kind))
      return object;
  return nullptr;
}

bool IsHitOnShownCopper(oDrawing* drawing, oAny* Obj, tPoint point, const cLayerSet& layers,
                        const tObjectPredicate& kind)
{
  // An empty layer set has no first or last layer to loop over.
  if (!Obj->Signal() || !Accepts(kind, Obj) || layers.IsEmpty())
    return false;
  const cLayerInfo& info = drawing->GetSettings().GetLayerInfo();
  for (int layer = layers.First(); layer <= layers.Last(); ++layer)
    if (layers.Contains(layer) && layer != PadsLayer && layer != ViasLayer && info.IsVisible(layer) &&
        IsPointOnCopper(Obj, point, layer))
      return true;
  return false;
}

bool IsPointOnCopper(oAny* Obj, tPoint point, int layer)
{
  // The tolerance is given in pixels, so it covers less of the drawing the further the view is
  // zoomed in. Without a display it is 0 and the point must lie on the copper itself.
  return IsPointOnCopperWithin(Obj, point, layer, PixelsOfWindow(Obj->GetDrawWindow(), CopperTolerancePixels));
}

// The object's outline, grown by the tolerance, must contain the point, and none of its holes may.
// The edge belongs to the copper, both on the outline and on a hole.
bool IsPointOnCopperWithin(oAny* Obj, tPoint point, int layer, int32_t tolerance)
{
  if (!KELVO_ASSERT(Obj->Signal()))
    return false;
  const tObstructionPolygonPtr shape = GetClearanceObstructionPolygon(Obj, uint8_t(layer), tolerance);
  if (!shape || shape->polygon.outer().size() < 3)
    return false;
  const tDoublePoint probe(point.x, point.y);
  if (PointInRing(probe, shape->polygon.outer()) < 0)
    return false;
  for (const tRing& hole : shape->polygon.inners()) {
    if (hole.size() < 3)
      continue;
    const int where = PointInRing(probe, hole);
    if (where > 0)
      return false;
    if (where == 0)
      return true;
  }
  return true;
}

oWire* FindNearestAirwire(oDrawing* drawing, tPoint point, const tObjectPredicate& accept,
                          bool evenWithLayerHidden)
{
  if (!drawing || (!evenWithLayerHidden && !drawing->GetSettings().GetLayerInfo().IsShown(WireKinds::UnroutedLayer)))
    return nullptr;
  const oBoard* board = drawing->GetBoard();
  if (!board)
    return nullptr;
  const int64_t reach = PixelsOfWindow(drawing->GetWindow(), AirwireReachPixels);
  oWire* nearest = nullptr;
  int64_t best = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next()) {
    const oSignal* signal = entry->ToSignal();
    if (!signal || signal->airwiresHidden)
      continue;
    // Each signal offers only its nearest airwire. If the predicate refuses that one, the signal
    // is out, even when another of its airwires is within reach.
    oWire* airwire = signal->FindNearestAirwire(point.x, point.y);
    if (!airwire || !Accepts(accept, airwire))
      continue;
    const int64_t distance = airwire->GetDistanceTo(point.x, point.y);
    // An airwire exactly at the limit still counts, and of two equally near ones the first stays.
    if (distance <= reach && (!nearest || distance < best)) {
      nearest = airwire;
      best = distance;
    }
  }
  return nearest;
}

void DeleteAll(tObjectList& objects)
{
  for (oAny* object : objects)
    delete object;
  objects.clear();
}

// ---------------------------------------------------------------------------------------
// Quick-route jobs

bool RunQuickRouteJob(oAny* objectInDrawing, const tRouterJob& job)
{
  // The object serves only to find the drawing and its board. The router lives for this one job
  // and is destroyed on return; false also covers a missing board, an engine that fails its check
  // and a router that could not be made.
  oDrawing* drawing = objectInDrawing ? objectInDrawing->GetOwnerDrawing() : nullptr;
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board || !CheckQuickRouteEngine())
    return false;
  const std::unique_ptr<iRouter> router(CreateSimplifyDA(board));
  return router && job(router.get(), drawing);
}

namespace {

// Shared by the jobs that take a list. The operation is a member function of iRouter and gets a
// copy of the list; first leads to the drawing, and the job is refused without it.
template <class List, class Operation>
bool RunListJob(const List& list, oAny* first, Operation operation)
{
  if (list.empty() || !first)
    return false;
  return RunQuickRouteJob(first, [&](iRouter* router, oDrawing* drawing) {
    const List copy = list;
    return (router->*operation)(copy, drawing);
  });
}

} // namespace

bool RunRouteAirWire(oWire* airWire)
{
  return RunQuickRouteJob(airWire, [airWire](iRouter* router, oDrawing* drawing) {
    return router->RouteAirWire(airWire, drawing);
  });
}

bool RunRouteSignal(oSignal* signal)
{
  return RunQuickRouteJob(signal, [signal](iRouter* router, oDrawing* drawing) {
    return router->RouteSignal(signal, drawing);
  });
}

bool RunFanoutDevices(const std::vector<oElement*>& elements)
{
  // The arguments are evaluated before RunListJob can test for an empty list, so front() needs its
  // own guard here.
  return RunListJob(elements, elements.empty() ? nullptr : elements.front(),
                    &iRouter::FanoutDevices);
}

bool RunFanoutSignals(const std::vector<oSignal*>& signalList)
{
  return RunListJob(signalList, signalList.empty() ? nullptr : signalList.front(),
                    &iRouter::FanoutSignals);
}

bool RunFanoutContacts(const std::vector<ContactData>& contacts)
{
  if (contacts.empty())
    return false;
  // A missing first contact is reported and then ends in false, because RunListJob gets a null
  // object. Later entries are not looked at here.
  if (!contacts.front().contact)
    ReportAssertion(QStringLiteral("ContactData.front().contact"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  return RunListJob(contacts, contacts.front().contact, &iRouter::FanoutContacts);
}

bool RunRouteAirWires(const std::vector<oWire*>& airWires)
{
  return RunListJob(airWires, airWires.empty() ? nullptr : airWires.front(),
                    &iRouter::RouteAirWires);
}

bool RunRoutePinPairs(const std::vector<PinPairs>& pinPairs)
{
  if (pinPairs.empty())
    return false;
  if (!pinPairs.front().oneContact)
    ReportAssertion(QStringLiteral("PinPairs.front().oneContact"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  return RunListJob(pinPairs, pinPairs.front().oneContact, &iRouter::RoutePinPairs);
}

bool RunRouteSignals(const std::vector<oSignal*>& signalList)
{
  return RunListJob(signalList, signalList.empty() ? nullptr : signalList.front(),
                    &iRouter::RouteSignals);
}

unsigned GetRouterMaxAirWires(oDrawing* drawing)
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  // The router is made just to be asked for its limit and is dropped again on return.
  const std::unique_ptr<iRouter> router(CreateSimplifyDA(board));
  return router ? router->GetMaxAirWires() : 0;
}
