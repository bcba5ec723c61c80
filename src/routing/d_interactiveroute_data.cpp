/*
 * Starts interactive routes, records their clicks, steps back through them, swaps their ends and
 * cleans up afterwards. StartRouteAt picks the start object, start point and airwire and hands
 * them to InitRouteData, and AddStartedRoute then marks the signal's existing copper as
 * ofPrerouted. That mark lets CollectRouteChain tell new wires and vias from old ones: the chain
 * is walked afresh from the drawing rather than stored, and clicking, stepping back and finding
 * the end all rest on it. routeStateHistory holds the start point first and one entry for each
 * click after it. The command's routes share the drawing's current layer, routeLayer, nextLayer
 * and liveStepPending.
 */
#include "routing/d_interactiveroute.h"

#include "checks/calcrat.h"
#include "editor/drawwindow.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include <QString>

namespace RouteDataDetail {

constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;
constexpr uint8_t InProgressMark = 1;

// A start wire ends where the route starts and carries the in-progress mark.
void NormaliseStartWire(oWire* wire, tPoint point)
{
  if (wire->OtherEnd() != point)
    TurnWireRound(wire);
  wire->SetRouteMark(InProgressMark);
}

// The layer a route takes from its start object: a wire's own, a contact's unless it is
// a through-hole pad, for a via the current layer while the via spans it, else the
// via's first layer.
int StartLayerOf(const oAny* startObj, int current)
{
  if (const oWire* wire = startObj->ToWire())
    return wire->layer;
  if (startObj->ToContact()) {
    const int layer = startObj->GetLayer();
    return layer == PadsLayer ? current : layer;
  }
  if (const oVia* via = startObj->ToVia()) {
    if (via->SpansLayer(current))
      return current;
    // The low four bits of the span count the first layer from zero, so 0 gives layer 1 and 15
    // gives layer 16.
    return (via->GetSpan() & 0x0F) + 1;
  }
  INTERACTIVE_ROUTE_CHECK(false, "Via");
  return current;
}

// Makes the layer current even when it already is, so that everyone who follows the
// current layer hears of it. A layer the drawing cannot take is left alone.
void SignalCurrentLayer(cCommand& command, oDrawing* drawing, int layer)
{
  cDrawingSettings& settings = drawing->GetSettings();
  // The range test must come first because it guards the index into flags. Passing through layer 0
  // turns the call below into a real change even when the layer was already current.
  if (layer >= 0 && layer < 256 && (settings.GetLayerInfo().flags[layer] & 0x01))
    settings.SetCurrentLayer(0);
  command.SetCurrentLayer(layer, true);
}

// The end of the chain: a wire's second end, a via's position, else the origin.
tPoint ChainEndPoint(const std::vector<oAny*>& chain)
{
  // Relies on CollectRouteChain having turned the wires so that OtherEnd is the far end. An origin
  // result can't be told from a real point there, so callers test for an empty chain first.
  if (chain.empty())
    return tPoint();
  const oAny* last = chain.back();
  if (const oWire* wire = last->ToWire())
    return wire->OtherEnd();
  if (const oVia* via = last->ToVia())
    return via->Location();
  return tPoint();
}

// The route layers shown and fully active, on which the target finder looks.
cLayerSet TargetLayers(const oDrawing* drawing)
{
  cLayerSet layers;
  const cLayerInfo& info = drawing->GetSettings().GetLayerInfo();
  // All four low flag bits must be set: 0x0F and 0x1F pass, 0x07 does not.
  for (int layer = 1; layer <= 16; ++layer)
    if ((info.flags[layer] & 0x0F) == 0x0F)
      layers.Insert(layer);
  return layers;
}

// The target finder starts afresh for the signal with the point as its source; a signal
// with nothing to connect leaves it without points, so that it finds no target.
void PrepareTargetFinder(tRatsnestData& ratsnest, oSignal* signal, tPoint source, const oDrawing* drawing)
{
  // The finder is used again when the route's ends are swapped, so points from the earlier start
  // have to go before new ones are collected.
  ratsnest.SetUnlimited();
  ratsnest.ClearPoints();
  if (CollectSignalPoints(ratsnest, signal, TargetLayers(drawing)))
    ratsnest.SelectNearestGroup(source.x, source.y);
  else
    ratsnest.ClearPoints();
}

// Whether the object's own copper (no tolerance) holds the point on one of the layers.
bool HoldsPoint(oAny* object, tPoint point, const cLayerSet& layers)
{
  for (int layer = layers.First(); layer <= layers.Last(); ++layer)
    if (layers.Contains(layer) && IsPointOnCopperWithin(object, point, layer, 0))
      return true;
  return false;
}

// The contact or via of another signal on whose copper the point lies on one of the
// copper layers; none when copper of the route's own signal holds the point as well
// (a pad of its own beside a foreign one). A wire that ended there would join the two
// signals, and the later completion of the airwire would start from that short.
oAny* ForeignCopperAt(oDrawing* drawing, const oSignal* signal, tPoint point, const cLayerSet& layers)
{
  // The pad and via layers are added only to the search, so that through-hole pads and vias are
  // found. HoldsPoint still tests the caller's copper layers, so a via that doesn't reach them is
  // passed over.
  cLayerSet search = layers;
  search.Insert(PadsLayer);
  search.Insert(ViasLayer);
  std::vector<oAny*> found;
  drawing->FindObjectsAtPoint(point.x, point.y, search, found);
  oAny* foreign = nullptr;
  for (oAny* object : found) {
    const oSignal* other = object->Signal();
    if (!other || !IsContactOrVia(object) || !HoldsPoint(object, point, layers))
      continue;
    // Own copper decides at once, even if a foreign object was noted earlier in the loop, so the
    // result does not depend on the order of the found objects.
    if (other == signal)
      return nullptr;
    if (!foreign)
      foreign = object;
  }
  return foreign;
}

} // namespace RouteDataDetail

using namespace RouteDataDetail;

// On the layer the first contact or via, else the first wire; with nothing there,
// whatever the airwire layer shows at that end.
oAny* FindObjectAtAirwireEnd(const oWire* airWire, tPoint end, int layer)
{
  // Two passes over the same list let a contact or via win even when a wire is listed before it.
  tObjectList connected;
  GetConnectedObjects(airWire, end, layer, connected);
  for (oAny* object : connected)
    if (object->ToContact() || object->ToVia())
      return object;
  for (oAny* object : connected)
    if (object->ToWire())
      return object;
  connected.clear();
  GetConnectedObjects(airWire, end, WireKinds::UnroutedLayer, connected);
  return connected.empty() ? nullptr : connected.front();
}

bool IsUnledBendStyle(int style)
{
  return style == 7 || style == 8 || style == 9;
}

// Sets or clears the bits on the signal's tree and on the contacts it refers to. Both parts must
// stay in step, since FinishRoute clears through this same function what AddStartedRoute has set.
// A null signal is ignored.
void SetSignalMarks(oSignal* signal, uint32_t bits, bool on)
{
  if (!signal)
    return;
  signal->SetFlagsRecursive(bits, on);
  // The pads and SMDs sit in the elements' packages; the signal names them through its
  // references, and a route that ends on one must see the mark there.
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (const oAny* contact = child->GetReferencedContact()) {
      oAny* target = const_cast<oAny*>(contact);
      if (on)
        target->SetFlags(bits);
      else
        target->ClearFlags(bits);
    }
}

// ---------------------------------------------------------------------------------
// tRouteData

tRouteData::~tRouteData()
{
  // The wires of lastGoodRoute belong to the route outright. A hockeyStick wire belongs to it only
  // while it has no parent; once it has been added elsewhere, deleting it here would leave its
  // owner with a dangling pointer.
  for (oWire* wire : lastGoodRoute.wires)
    delete wire;
  for (oWire* wire : hockeyStick)
    if (!wire->Parent())
      delete wire;
}

// The source's raw-pointer lists are emptied so that its destructor can't delete wires that now
// belong to this object. The other raw pointers are merely copied, as the destructor doesn't touch
// them.
tRouteData::tRouteData(tRouteData&& other) noexcept
    : signal(other.signal), startObj(other.startObj), lastRouteObj(other.lastRouteObj),
      airWire(other.airWire), width(other.width), stubWire(std::move(other.stubWire)),
      hockeyStick(std::move(other.hockeyStick)), ratsnest(std::move(other.ratsnest)),
      routeStateHistory(std::move(other.routeStateHistory)), lastGoodRoute(std::move(other.lastGoodRoute))
{
  other.hockeyStick.clear();
  other.lastGoodRoute.wires.clear();
}

tRouteData& tRouteData::operator=(tRouteData&& other) noexcept
{
  if (this != &other) {
    // The old contents move into a local whose destructor frees their wires at the end of this
    // block. Assigning over the lists directly would leak them.
    tRouteData gone(std::move(*this));
    signal = other.signal;
    startObj = other.startObj;
    lastRouteObj = other.lastRouteObj;
    airWire = other.airWire;
    width = other.width;
    stubWire = std::move(other.stubWire);
    hockeyStick = std::move(other.hockeyStick);
    other.hockeyStick.clear();
    ratsnest = std::move(other.ratsnest);
    routeStateHistory = std::move(other.routeStateHistory);
    lastGoodRoute = std::move(other.lastGoodRoute);
    other.lastGoodRoute.wires.clear();
  }
  return *this;
}

// ---------------------------------------------------------------------------------
// Route data and route state

bool cCmdInteractiveRoute::StartRouteAt(tPoint point, oAny* picked, uint32_t modifiers, tRouteData& route,
                                        bool exactEnd)
{
  // There are two ways in: a picked airwire leads to the object at its nearer end, while other
  // picked objects are the start themselves and an airwire is looked up for them. Both leave the
  // airwire, if there is one, with OneEnd at the start point, which SwapRouteEnd counts on when it
  // takes OtherEnd as the new start.
  oDrawing* drawing = GetDrawing();
  oSignal* signal = picked ? picked->Signal() : nullptr;
  if (!drawing || !signal) {
    Beep();
    return false;
  }
  const int current = drawing->GetSettings().GetCurrentLayer();
  oAny* startObj = nullptr;
  oWire* airWire = nullptr;
  tPoint start;
  oWire* pickedWire = picked->ToWire();
  if (pickedWire && pickedWire->IsAirWire()) {
    airWire = pickedWire;
    // The airwire is turned so that the end nearer to the click comes first. With ends (0,0) and
    // (10,0) and a click at (8,0), the distances are 8 and 2, so the route starts at (10,0). A tie
    // leaves the wire as it is.
    if (GetTruncatedDistance(point, airWire->OtherEnd()) < GetTruncatedDistance(point, airWire->OneEnd()))
      TurnWireRound(airWire);
    start = airWire->OneEnd();
    startObj = FindObjectAtAirwireEnd(airWire, start, current);
    if (oWire* wire = startObj ? startObj->ToWire() : nullptr)
      NormaliseStartWire(wire, start);
  } else {
    start = GetConnectionPoint(picked, point, modifiers, exactEnd);
    startObj = picked;
    // A negative GetEndAt means that the point lies on neither end, so a straight wire is split
    // there. Arcs are not split.
    if (pickedWire && !pickedWire->IsArc() && pickedWire->GetEndAt(start) < 0) {
      signal->SplitWiresAt(cLayerSet(pickedWire->layer), start.x, start.y, 0);
      // Asked again because only a split that took effect gives the picked wire an end at the
      // start point. Otherwise the picked wire itself stays the start object.
      if (pickedWire->GetEndAt(start) >= 0) {
        // The route begins with a wire of its own at the split point, which the end of
        // the route removes again.
        oWire* copy = static_cast<oWire*>(pickedWire->Duplicate());
        // Both ends are set to the start point, giving a wire of zero length with the width, layer
        // and style of the picked one.
        copy->Set(start.x, start.y, start.x, start.y, pickedWire->width, pickedWire->layer,
                  pickedWire->style);
        copy->cap = pickedWire->cap;
        signal->Add(copy);
        startObj = copy;
      }
    }
    if (oWire* wire = startObj->ToWire())
      NormaliseStartWire(wire, start);
    else if (!startObj->ToContact() && !startObj->ToVia())
      INTERACTIVE_ROUTE_CHECK(false, "false");
    // An airwire that touches the start point is preferred; only without one is the signal asked
    // for another that suits the start object.
    std::vector<oWire*> atPoint;
    signal->CollectAirwiresAt(start.x, start.y, atPoint);
    airWire = atPoint.empty() ? signal->FindAirwireFor(startObj) : atPoint.front();
    if (airWire) {
      if (airWire->OtherEnd() == start) {
        TurnWireRound(airWire);
      } else if (airWire->OneEnd() != start) {
        // The airwire touches the start with neither end, so its nearer end is moved there and the
        // far one kept. From (0,0)-(10,0) with the start at (2,1), the truncated distances are 2
        // and 8, so it becomes (2,1)-(10,0).
        const tPoint far =
            GetTruncatedDistance(start, airWire->OneEnd()) >= GetTruncatedDistance(start, airWire->OtherEnd())
                ? airWire->OneEnd()
                : airWire->OtherEnd();
        drawing->ModifyObject(airWire, [airWire, start, far] { airWire->SetEnds(start, far); });
      }
    }
  }
  // Only the airwire branch can arrive here without an object, when nothing was found at the
  // chosen end.
  if (!startObj) {
    Beep();
    return false;
  }
  // The order matters: InitRouteData copies the current layer and wire width from the drawing's
  // settings, so the layer has to be in place before it runs.
  SignalCurrentLayer(*this, drawing, StartLayerOf(startObj, current));
  ApplyAutoWidthAndDrill(signal, start, modifiers);
  InitRouteData(route, start, signal, startObj, airWire);
  return true;
}

void cCmdInteractiveRoute::InitRouteData(tRouteData& route, tPoint point, oSignal* signal, oAny* startObj,
                                         oWire* airWire)
{
  // Also works on a route that was used before: wires it still owns are freed by the same parent
  // rule as in the destructor before the lists are refilled.
  oDrawing* drawing = GetDrawing();
  route.signal = signal;
  route.startObj = startObj;
  route.airWire = airWire;
  route.lastRouteObj = nullptr;
  route.width = drawing ? drawing->GetSettings().wireWidth.GetCurrent() : 0;
  route.stubWire.reset();
  for (oWire* wire : route.hockeyStick)
    if (!wire->Parent())
      delete wire;
  route.hockeyStick.clear();
  route.ratsnest = std::make_unique<tRatsnestData>();
  // The first history entry is the start point and not a click. A size of 1 therefore means that
  // nothing has been committed, which GetAnchorObject and BackUpClick depend on.
  tRouteState state;
  state.mouseClick = point;
  state.layer = uint8_t(drawing ? drawing->GetSettings().GetCurrentLayer() : 0);
  route.routeStateHistory.assign(1, state);
  ClearLastGoodRoute(route);
  if (drawing && signal)
    PrepareTargetFinder(*route.ratsnest, signal, point, drawing);
}

void cCmdInteractiveRoute::CollectRouteChain(const tRouteData& route, std::vector<oAny*>& chain)
{
  // Follows the copper from the start object, stepping from one object's far end to the next,
  // until it meets a contact or finds no new object. The start object and the final contact are
  // not put in the chain. The route is const, but wires in the drawing may be turned round on the
  // way.
  chain.clear();
  if (!INTERACTIVE_ROUTE_CHECK(route.startObj, "RouteData.startObj") ||
      !INTERACTIVE_ROUTE_CHECK(!route.routeStateHistory.empty(), "!RouteData.routeStateHistory.empty()"))
    return;
  std::vector<oAny*> marked;
  oAny* current = route.startObj;
  tPoint point = route.routeStateHistory.front().mouseClick;
  // The visited mark keeps the walk from going back or circling in a loop. It is lifted from the
  // marked objects at the end, because a leftover mark would hide them from the next walk.
  current->SetFlags(ofVisited);
  marked.push_back(current);
  for (;;) {
    tObjectList connected;
    GetConnectedObjects(current, point, current->GetLayer(), connected);
    oAny* next = nullptr;
    bool atContact = false;
    for (oAny* object : connected) {
      // A contact ends the chain even if a candidate was already found in this list, as atContact
      // is tested together with next below.
      if (object->ToContact()) {
        atContact = true;
        break;
      }
      if (object->HasFlags(ofVisited) || object->HasFlags(ofPrerouted))
        continue;
      // At a branch the object with the lowest serial wins, so the walk takes the same path
      // whatever the order of the list: of serials 12 and 9, it follows 9.
      if (!next || object->GetSerial() < next->GetSerial())
        next = object;
    }
    if (atContact || !next)
      break;
    next->SetFlags(ofVisited);
    marked.push_back(next);
    INTERACTIVE_ROUTE_CHECK(!next->HasFlags(ofPrerouted), "!Obj->HasStatus(OS_PREROUTED)");
    if (oWire* wire = next->ToWire()) {
      // Each chain wire is made to start at the connection point, so that its OtherEnd leads
      // onward. A wire with both ends on the point needs no turn.
      if (wire->OtherEnd() == point && wire->OneEnd() != point)
        TurnWireRound(wire);
      INTERACTIVE_ROUTE_CHECK(wire->OneEnd() == point, "Obj->ToWire()->OneEnd() == ConnectionPoint");
    }
    chain.push_back(next);
    point = GetOtherEnd(next, point);
    current = next;
  }
  for (oAny* object : marked)
    object->ClearFlags(ofVisited);
}

oAny* cCmdInteractiveRoute::GetAnchorObject(const tRouteData& route) const
{
  // Before the first click the route hangs on its start object, afterwards on lastRouteObj.
  // CommitClick must therefore set lastRouteObj before it lengthens the history.
  if (route.routeStateHistory.size() == 1) {
    INTERACTIVE_ROUTE_CHECK(route.startObj, "RouteData.startObj");
    return route.startObj;
  }
  INTERACTIVE_ROUTE_CHECK(route.lastRouteObj, "RouteData.lastRouteObj");
  return route.lastRouteObj;
}

oAny* cCmdInteractiveRoute::GetRouteEndObject(const tRouteData& route)
{
  std::vector<oAny*> chain;
  CollectRouteChain(route, chain);
  return chain.empty() ? route.startObj : chain.back();
}

tPoint cCmdInteractiveRoute::GetCurrentEndPoint(const tRouteData& route)
{
  std::vector<oAny*> chain;
  CollectRouteChain(route, chain);
  return chain.empty() ? GetOpenEndPoint(route) : ChainEndPoint(chain);
}

tPoint cCmdInteractiveRoute::GetOpenEndPoint(const tRouteData& route) const
{
  // The open end is the far end of the stub wire while there is one, else the last recorded click,
  // or the start point if there was none.
  if (route.stubWire)
    return tPoint(route.stubWire->x2, route.stubWire->y2);
  if (!INTERACTIVE_ROUTE_CHECK(!route.routeStateHistory.empty(), "!RouteData.routeStateHistory.empty()"))
    return tPoint();
  return route.routeStateHistory.back().mouseClick;
}

bool cCmdInteractiveRoute::CommitClick(tRouteData& route, uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  std::vector<oAny*> chain;
  CollectRouteChain(route, chain);
  // Read before ClearPendingRoute runs, so that the comparison further down uses the open end as
  // it stood at the click.
  const tPoint openEnd = GetOpenEndPoint(route);
  if (chain.empty()) {
    route.lastRouteObj = GetAnchorObject(route);
  } else {
    ClearPendingRoute(route);
    oAny* last = chain.back();
    // The in-progress mark moves along with the route: the wire that ended it until now gives it
    // up before the new last wire takes it.
    if (route.lastRouteObj && route.lastRouteObj != last)
      if (oWire* previous = route.lastRouteObj->ToWire())
        previous->SetRouteMark(0);
    if (oWire* wire = last->ToWire())
      wire->SetRouteMark(InProgressMark);
    route.lastRouteObj = last;
  }
  const tPoint point = chain.empty() ? openEnd : ChainEndPoint(chain);
  const int current = drawing->GetSettings().GetCurrentLayer();

  // The split joins the undo step of the click, because BackUpLastClick makes a single Undo call
  // to take the click back.
  drawing->JoinUndoStep(GetCommandLine(QString()));
  route.signal->SplitWiresAt(cLayerSet(current), point.x, point.y, 0);
  drawing->EndUndoStep();

  bool complete = false;
  // The route is complete when its chain stops short of the open end and touches copper that was
  // there before routing. If the chain reaches the open end itself, the route goes on.
  if (!chain.empty() && point != openEnd) {
    oAny* last = chain.back();
    tObjectList connected;
    GetConnectedObjects(last, point, last->GetLayer(), connected);
    for (oAny* object : connected)
      if (object->HasFlags(ofPrerouted)) {
        complete = true;
        break;
      }
  }

  // With no live step left, another click without a move in between ends the route in RouteClick,
  // unless Shift is held.
  liveStepPending = false;
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);

  tRouteState state;
  state.mouseClick = point;
  if (complete) {
    state.layer = uint8_t(drawing->GetSettings().GetCurrentLayer());
    route.routeStateHistory.push_back(state);
    return true;
  }
  // A chosen layer change is kept only if the chain ends in a via. With routeLayer 1 and nextLayer
  // 16, a via at the end makes 16 both the current layer and routeLayer, while a wire at the end
  // sets nextLayer back to 1. Shift drops the change in either case.
  if (nextLayer != drawing->GetSettings().GetCurrentLayer()) {
    if (modifiers & Qt::ShiftModifier) {
      nextLayer = routeLayer;
    } else {
      if (!chain.empty() && chain.back()->ToVia()) {
        SetCurrentLayer(nextLayer, true);
        routeLayer = nextLayer;
      } else {
        nextLayer = routeLayer;
      }
      UpdateObstacles();
    }
    UpdatePrompt();
  }
  ClearLastGoodRoute(route);
  // Read after the layer change above, so the entry holds the layer on which the route continues,
  // and BackUpClick can return to it.
  state.layer = uint8_t(drawing->GetSettings().GetCurrentLayer());
  route.routeStateHistory.push_back(state);
  CheckRouteEnds();
  return false;
}

void cCmdInteractiveRoute::RouteClick(tPoint, uint32_t modifiers)
{
  if (!IsRouting())
    return;
  if (!liveStepPending) {
    if (modifiers & Qt::ShiftModifier)
      return;
    EndRoute();
    UpdatePrompt();
    return;
  }
  // Tested for the whole set of routes before any of them commits, so a refused click leaves no
  // route a step ahead of the others.
  if (RefusesEndOnForeignCopper())
    return;
  bool complete = false;
  // CommitClick stands to the left of || so that it runs for every route. The other way round, the
  // first completed route would keep the rest from being committed. One completed route ends them
  // all.
  for (tRouteData& route : theRoutes)
    complete = CommitClick(route, modifiers) || complete;
  if (complete) {
    EndRoute();
    Beep();
    UpdatePrompt();
  }
}

bool cCmdInteractiveRoute::RefusesEndOnForeignCopper()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  const int current = drawing->GetSettings().GetCurrentLayer();
  cLayerSet layers{current};
  // A layer change at the click sets a via there, whose copper reaches the next layer.
  if (nextLayer != 0 && nextLayer != current)
    layers.Insert(nextLayer);
  // The first route whose end lies on foreign copper refuses the click for all routes, and the
  // message names that route's point and signal.
  for (tRouteData& route : theRoutes) {
    const tPoint end = GetCurrentEndPoint(route);
    const oAny* foreign = ForeignCopperAt(drawing, route.signal, end, layers);
    if (!foreign)
      continue;
    // The click is not taken: the route stays where it was, and the next move goes on
    // from there.
    const cGridSnap& grid = drawing->GetSettings().GetGridSnap();
    Beep();
    ShowStatusMessage(TR("A route ends only on copper of its own signal: (%1 %2) lies on copper of signal '%3', "
                         "the click is not taken")
                          .arg(grid.FormatUnitValue(end.x), grid.FormatUnitValue(end.y),
                               foreign->Signal()->GetName()));
    return true;
  }
  return false;
}

void cCmdInteractiveRoute::BackUpClick(tRouteData& route)
{
  // The first entry is the start point and has to stay, so a route without clicks is left as it
  // is.
  if (route.routeStateHistory.size() < 2)
    return;
  route.routeStateHistory.pop_back();
  oDrawing* drawing = GetDrawing();
  // After the pop, the last entry tells which layer was current before the undone click. With
  // layers 1 and 16 recorded, dropping the second brings back layer 1.
  const uint8_t layer = route.routeStateHistory.back().layer;
  if (drawing && layer != drawing->GetSettings().GetCurrentLayer()) {
    SetCurrentLayer(layer, true);
    routeLayer = nextLayer = layer;
    UpdateObstacles();
  }
  // The chain is walked again because the caller has already undone the click, and lastRouteObj
  // may point to an object that is no longer part of the route. With no chain left, this gives the
  // start object.
  oAny* end = GetRouteEndObject(route);
  route.lastRouteObj = end;
  if (oWire* wire = end ? end->ToWire() : nullptr)
    wire->SetRouteMark(InProgressMark);
  ClearLastGoodRoute(route);
}

void cCmdInteractiveRoute::BackUpLastClick()
{
  if (!IsRouting() || theRoutes.front().routeStateHistory.size() < 2 || !drawWindow)
    return;
  // The order is fixed: the live step is rolled back first so that Undo reaches the click's own
  // step, and the histories are shortened only then, since BackUpClick reads the restored drawing.
  RollBackLiveStep();
  drawWindow->GetUndoHandler().Undo(false);
  for (tRouteData& route : theRoutes)
    BackUpClick(route);
  if (oDrawing* drawing = GetDrawing())
    drawing->NotifyObservers(0);
  CheckRouteEnds();
  ReplayMouseMove();
}

void cCmdInteractiveRoute::SwapRouteEnd(tRouteData& route)
{
  oDrawing* drawing = GetDrawing();
  oWire* airWire = route.airWire;
  if (!drawing || !airWire)
    return;
  // Marks what has been routed so far as existing copper too, so the route coming from the other
  // end can finish on it and the chain walk doesn't count it as new.
  SetSignalMarks(route.signal, ofPrerouted, true);
  const int current = drawing->GetSettings().GetCurrentLayer();
  const tPoint start = airWire->OtherEnd();
  oAny* startObj = FindObjectAtAirwireEnd(airWire, start, current);
  if (!INTERACTIVE_ROUTE_CHECK(startObj, "Route.startObj"))
    return;
  if (oWire* wire = startObj->ToWire())
    NormaliseStartWire(wire, start);
  route.startObj = startObj;
  SignalCurrentLayer(*this, drawing, StartLayerOf(startObj, current));
  // Reversing puts OneEnd at the new start again, so a second swap leads back to the first end. It
  // is done through ModifyObject inside the undo step that SwapRouteEnds opens.
  drawing->ModifyObject(airWire, [airWire] {
    airWire->Reverse();
    airWire->extent = ThroughViaSpan;
  });
  if (route.ratsnest && route.signal)
    PrepareTargetFinder(*route.ratsnest, route.signal, start, drawing);
  ClearLastGoodRoute(route);
  tRouteState state;
  state.mouseClick = start;
  state.layer = uint8_t(drawing->GetSettings().GetCurrentLayer());
  // The history begins anew with the new start, so clicks made before the swap can't be backed up
  // from here. At size 1, GetAnchorObject uses startObj and ignores the old lastRouteObj.
  route.routeStateHistory.assign(1, state);
}

void cCmdInteractiveRoute::SwapRouteEnds()
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return;
  // Both loops check the routes before anything is changed, so either all are swapped or none. A
  // missing, zero-length or unlisted airwire stops the swap silently; an end without an object
  // also beeps.
  for (const tRouteData& route : theRoutes) {
    const oWire* airWire = route.airWire;
    if (!airWire || airWire->OneEnd() == airWire->OtherEnd() || !airWire->IsListedInOwner())
      return;
  }
  const int current = drawing->GetSettings().GetCurrentLayer();
  for (const tRouteData& route : theRoutes)
    if (!FindObjectAtAirwireEnd(route.airWire, route.airWire->OtherEnd(), current)) {
      Beep();
      return;
    }
  RollBackLiveStep();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  for (tRouteData& route : theRoutes)
    SwapRouteEnd(route);
  drawing->EndUndoStep(1);
  const tPoint end = GetOpenEndPoint(theRoutes.front());
  if (drawWindow)
    drawWindow->MoveCursorTo(end.x, end.y);
  mousePoint = end;
  routeLayer = nextLayer = uint8_t(drawing->GetSettings().GetCurrentLayer());
  CheckRouteEnds();
}

void cCmdInteractiveRoute::ClearLastGoodRoute(tRouteData& route)
{
  // These wires are owned by the route, so they are deleted here, and the list is emptied so that
  // the destructor doesn't delete them a second time.
  for (oWire* wire : route.lastGoodRoute.wires)
    delete wire;
  route.lastGoodRoute.wires.clear();
  route.lastGoodRoute.isValid = false;
}

void cCmdInteractiveRoute::AddStartedRoute(tRouteData&& route)
{
  // Copied out first because the route is moved into theRoutes on the next line.
  oSignal* signal = route.signal;
  theRoutes.push_back(std::move(route));
  if (signal) {
    // Leftover visited marks would make CollectRouteChain skip these objects, so they are cleared
    // before the route is followed.
    SetSignalMarks(signal, ofVisited, false);
    // What the signal has now, its pads included, is what a route may snap to and end on.
    SetSignalMarks(signal, ofPrerouted, true);
    pseudo.Add(signal);
    const QString info = signal->GetInfoText();
    if (!info.isEmpty())
      ShowStatusMessageResetProgress(info);
  }
  UpdatePrompt();
  if (oDrawing* drawing = GetDrawing())
    routeLayer = nextLayer = uint8_t(drawing->GetSettings().GetCurrentLayer());
  UpdateObstacles();
}

void cCmdInteractiveRoute::FinishRoute(tRouteData& route)
{
  // Takes back the marks that routing put on the signal, including those on its contacts and the
  // in-progress marks of its wires. This must happen while route.signal is still set.
  if (oSignal* signal = route.signal) {
    SetSignalMarks(signal, ofPrerouted | ofVisited, false);
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire())
        wire->SetRouteMark(0);
  }
  ClearLastGoodRoute(route);
  route.ratsnest.reset();
  route.stubWire.reset();
  route.signal = nullptr;
  route.startObj = nullptr;
  route.airWire = nullptr;
  // With the history and start object gone, CollectRouteChain and GetOpenEndPoint fail their
  // checks, so the route has to go through InitRouteData before it is used again.
  route.routeStateHistory.clear();
}
