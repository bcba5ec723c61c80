#include "routing/d_interactiveroute.h"

#include "Document/Observer.h"
#include "checks/calcrat.h"
#include "commands/undo.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "routing/obstrhandler.h"
#include "routing/routepath.h"
#include "routing/routesegments.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <algorithm>

namespace RouteLiveDetail {

constexpr int32_t PendingRouteWork = 1;
// The window's own routing cursor.
constexpr int RoutingCursor = int(Qt::BlankCursor);

void DeleteUnplaced(std::vector<oWire*>& wires)
{
  for (oWire* wire : wires)
    if (!wire->Parent())
      delete wire;
  wires.clear();
}

void SetPending(oWire* wire, bool on)
{
  const int32_t value = on ? PendingRouteWork : 0;
  if (wire->GetWorkWord() == value)
    return;
  wire->SetWorkWord(value);
  wire->Redraw(cTransformation(), nullptr);
}

bool IsLiveDrcOn()
{
  return KelvoRc.GetInt(QStringLiteral("Option.LiveDrc"), 1, true) != 0;
}

// Visit-marks the object and remembers it, so that every mark set goes again.
void Visit(oAny* object, std::vector<oAny*>& marked)
{
  object->SetFlags(ofVisited);
  marked.push_back(object);
}

// At the end of the old copper: whether, from the object at the point, the prerouted
// objects there lead on to copper the route has just added.
bool ReachesNewRoute(oAny* object, tPoint point, std::vector<oAny*>& marked)
{
  tObjectList connected;
  GetConnectedObjects(object, point, object->GetLayer(), connected);
  for (oAny* other : connected)
    if (!other->HasFlags(ofPrerouted))
      return true;
  for (oAny* other : connected) {
    if (other->HasFlags(ofVisited) || !other->HasFlags(ofPrerouted))
      continue;
    Visit(other, marked);
    if (ReachesNewRoute(other, point, marked))
      return true;
  }
  return false;
}

// The next candidate to follow: an unvisited contact first, else any unvisited object.
oAny* NextUnvisited(const tObjectList& connected)
{
  for (oAny* object : connected)
    if (!object->HasFlags(ofVisited) && object->ToContact())
      return object;
  for (oAny* object : connected)
    if (!object->HasFlags(ofVisited))
      return object;
  return nullptr;
}

// The old copper from the object at the point along to the target, where the new route
// meets it; the objects found go into the loop, nearest first.
bool FindLoop(oAny* object, tPoint point, tPoint target, bool first, std::vector<oAny*>& marked,
              std::vector<oAny*>& loop)
{
  if (point == target)
    return ReachesNewRoute(object, point, marked);
  tObjectList connected;
  GetConnectedObjects(object, point, object->GetLayer(), connected);
  if (!first) {
    int wires = 0;
    for (oAny* other : connected)
      wires += !other->HasFlags(ofVisited) && other->ToWire();
    // A branch: the old copper goes somewhere else as well and must stay.
    if (wires > 1)
      return false;
  }
  while (oAny* next = NextUnvisited(connected)) {
    INTERACTIVE_ROUTE_CHECK(next->HasFlags(ofPrerouted), "Obj->HasStatus(OS_PREROUTED)");
    Visit(next, marked);
    if (!(next->ToWire() || next->ToVia()) || next->IsLocked())
      return false;
    const size_t kept = loop.size();
    loop.push_back(next);
    if (FindLoop(next, GetOtherEnd(next, point), target, false, marked, loop))
      return true;
    loop.resize(kept);
  }
  return false;
}

} // namespace RouteLiveDetail

using namespace RouteLiveDetail;

// ---------------------------------------------------------------------------------
// Live route placement and route end

bool cCmdInteractiveRoute::RawMouseMove(tPoint point, uint32_t modifiers)
{
  mousePoint = point;
  if (!IsRouting())
    return true;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return true;
  SetRoutingWindow(drawWindow);
  oBoard* board = drawing->GetBoard();
  // The undo of the old attempt and the new attempt are checked together: nobody sees
  // the board in between.
  if (board)
    board->SetLiveDrcSuspended(true);
  RollBackLiveStep();
  if (board)
    board->SetLiveDrcSuspended(false);

  tPoint target = point;
  const bool placeable = RouteToPoint(target, modifiers);
  mousePoint = target;
  if (!placeable) {
    RestoreLastGoodRoutes(mousePoint);
    return true;
  }
  const cDrawingSettings& settings = drawing->GetSettings();
  cObserverManager* observers = drawing->GetObserverManager();
  if (board && observers && settings.obstacleMode != 0 && !IsUnledBendStyle(settings.wireBend))
    observers->DisableObserver(okDesignRuleCheck);
  if (!PlaceLiveStep()) {
    RollBackLiveStep();
    RestoreLastGoodRoutes(mousePoint);
  }
  MarkPendingRoutes();
  if (board && observers && IsLiveDrcOn())
    observers->EnableObserver(okDesignRuleCheck);
  drawing->NotifyObservers(1);
  return true;
}

void cCmdInteractiveRoute::RollBackLiveStep()
{
  if (!liveStepPending)
    return;
  liveStepPending = false;
  if (!drawWindow)
    return;
  cUndoHandler& undo = drawWindow->GetUndoHandler();
  undo.Undo(false);
  undo.DropRedoSteps();
}

void cCmdInteractiveRoute::AimHockeyStick(tPoint target, tRouteData& route, bool useFlip, bool flip,
                                          int32_t routeRadius, const oAny* anchorObj)
{
  DeleteUnplaced(route.hockeyStick);
  oDrawing* drawing = GetDrawing();
  if (!drawing || !hockeyStickBuilder)
    return;
  const tPoint start = GetOpenEndPoint(route);
  const cDrawingSettings& settings = drawing->GetSettings();
  const int style = settings.wireBend;
  const int32_t width = settings.wireWidth.GetCurrent();
  const int layer = settings.GetCurrentLayer();
  route.hockeyStick = useFlip ? MakeRouteSegmentsWithCorner(*hockeyStickBuilder, start, target, style, width,
                                                            layer, routeRadius, flip)
                              : MakeRouteSegments(*hockeyStickBuilder, start, target, style, width, layer,
                                                  routeRadius, anchorObj);
}

bool cCmdInteractiveRoute::PlaceLiveStep()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  stoppedAt.reset();
  std::vector<std::vector<oWire*>> copies(theRoutes.size());
  bool placed = true;
  for (size_t i = 0; i < theRoutes.size(); ++i) {
    tRouteData& route = theRoutes[i];
    for (const oWire* wire : route.hockeyStick)
      copies[i].push_back(static_cast<oWire*>(wire->Duplicate()));
    if (!PlaceSegments(route, route.hockeyStick, nextLayer, GetOpenEndPoint(route))) {
      // The refused wires are the signal's now; the roll-back takes them out.
      route.hockeyStick.clear();
      for (size_t j = i + 1; j < theRoutes.size(); ++j)
        DeleteUnplaced(theRoutes[j].hockeyStick);
      placed = false;
      break;
    }
    if (route.airWire)
      UpdateAirwire(route, GetCurrentEndPoint(route));
    route.hockeyStick.clear();
  }
  drawing->EndUndoStep(1);
  if (!placed) {
    for (std::vector<oWire*>& wires : copies)
      for (oWire* wire : wires)
        delete wire;
    return false;
  }
  for (size_t i = 0; i < theRoutes.size(); ++i) {
    tRouteData& route = theRoutes[i];
    ClearLastGoodRoute(route);
    route.lastGoodRoute.isValid = true;
    route.lastGoodRoute.wires = std::move(copies[i]);
    route.lastGoodRoute.endPoint = GetCurrentEndPoint(route);
    route.lastGoodRoute.layer = nextLayer;
  }
  HideFailIndicator();
  if (stoppedAt)
    ShowFailIndicator(*stoppedAt, mousePoint);
  return true;
}

bool cCmdInteractiveRoute::PlaceSegments(tRouteData& route, std::vector<oWire*>& wires, uint8_t layer,
                                         tPoint endPoint)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !route.signal)
    return false;
  for (oWire* wire : wires)
    route.signal->Add(wire);
  const tPoint viaPoint = wires.empty() ? endPoint : wires.back()->OtherEnd();
  oVia* via = PlaceEndVia(route.signal, viaPoint, layer);
  if (!wires.empty() || via)
    liveStepPending = true;
  const cDrawingSettings& settings = drawing->GetSettings();
  if (IsUnledBendStyle(settings.wireBend))
    return settings.obstacleMode == 0 || ApplyUnledRoute(route, wires, via);
  cRoutePath path(wires);
  if (via)
    path.AppendVia(via);
  if (!routeEndsValid)
    return ApplyBlockedRoute(route, path);
  RemoveLoops(route, path);
  return ApplyRoute(route, path, true);
}

bool cCmdInteractiveRoute::ApplyBlockedRoute(tRouteData&, cRoutePath&)
{
  return true;
}

bool cCmdInteractiveRoute::ApplyUnledRoute(tRouteData&, std::vector<oWire*>&, oVia*)
{
  return true;
}

void cCmdInteractiveRoute::RestoreLastGoodRoutes(tPoint mousePoint)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // The last good placement was made for an earlier cursor position, which may lie
  // anywhere (a jump of the mouse, or a move replayed at the window's cursor before the
  // first typed point): laid again for a cursor it cannot reach, it could lead off the
  // other way. It comes back only while it brings the route nearer the cursor; the
  // first route, which faces the cursor, decides for all, so a bundle stays whole.
  const bool towardCursor = theRoutes.empty() || LeadsToward(theRoutes.front(), mousePoint);
  // Without anything to put back no step is opened: an empty step would keep the end of
  // the route from joining the last click's step.
  const bool restores =
      towardCursor && std::any_of(theRoutes.begin(), theRoutes.end(),
                                  [](const tRouteData& route) { return route.lastGoodRoute.isValid; });
  if (restores)
    drawing->BeginUndoStep(GetCommandLine(QString()));
  for (size_t i = 0; i < theRoutes.size(); ++i) {
    tRouteData& route = theRoutes[i];
    if (restores && route.lastGoodRoute.isValid) {
      if (i == 0)
        ShowFailIndicator(route.lastGoodRoute.endPoint, mousePoint);
      INTERACTIVE_ROUTE_CHECK(route.lastGoodRoute.isValid, "RouteData.lastGoodRoute.isValid");
      std::vector<oWire*> wires;
      for (const oWire* wire : route.lastGoodRoute.wires)
        wires.push_back(static_cast<oWire*>(wire->Duplicate()));
      PlaceSegments(route, wires, route.lastGoodRoute.layer, GetOpenEndPoint(route));
    } else if (i == 0) {
      ShowFailIndicator(GetOpenEndPoint(route), mousePoint);
    }
  }
  if (restores)
    drawing->EndUndoStep(1);
}

bool cCmdInteractiveRoute::LeadsToward(const tRouteData& route, tPoint point) const
{
  const tLastGoodRoute& last = route.lastGoodRoute;
  // A placement of no wires (a via alone) leads nowhere and goes back as it was.
  if (!last.isValid || last.wires.empty())
    return true;
  const auto squared = [point](tPoint p) {
    const int64_t dx = int64_t(p.x) - point.x, dy = int64_t(p.y) - point.y;
    return dx * dx + dy * dy;
  };
  return squared(last.endPoint) < squared(GetOpenEndPoint(route));
}

void cCmdInteractiveRoute::UpdateAirwire(tRouteData& route, tPoint endPoint)
{
  oWire* airWire = route.airWire;
  oDrawing* drawing = GetDrawing();
  if (!airWire || !drawing || !airWire->IsListedInOwner())
    return;
  tPoint target = airWire->OtherEnd();
  int32_t x = 0, y = 0;
  if (route.ratsnest &&
      route.ratsnest->FindNearestPoint(endPoint.x, endPoint.y, x, y, OptionVariables.snapLength, false))
    target = tPoint(x, y);
  drawing->ModifyObject(airWire, [airWire, endPoint, target] { airWire->SetEnds(endPoint, target); });
  if (airWire->OneEnd() == airWire->OtherEnd())
    if (oAny* owner = airWire->Parent())
      owner->RemoveChild(airWire, true);
  liveStepPending = true;
}

void cCmdInteractiveRoute::MarkPendingRoutes()
{
  for (const tRouteData& route : theRoutes) {
    std::vector<oAny*> chain;
    CollectRouteChain(route, chain);
    const oAny* anchor = GetAnchorObject(route);
    for (oAny* object : chain)
      if (oWire* wire = object->ToWire(); wire && object != anchor)
        SetPending(wire, true);
  }
}

void cCmdInteractiveRoute::ClearPendingRoute(tRouteData& route)
{
  std::vector<oAny*> chain;
  CollectRouteChain(route, chain);
  for (oAny* object : chain)
    if (oWire* wire = object->ToWire())
      SetPending(wire, false);
}

void cCmdInteractiveRoute::RemoveLoops(tRouteData& route, cRoutePath& path)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetSettings().removeLoops || path.empty())
    return;
  for (const oAny* object : path.objects)
    if (object->IsLocked())
      return;
  tPoint snapped = path.endPoint;
  if (!SnapToSignal(route.signal, snapped, 0, false))
    return;
  std::vector<oAny*> chain;
  CollectRouteChain(route, chain);
  const tPoint end = path.endPoint;
  route.signal->SplitWiresAt(cLayerSet(drawing->GetSettings().GetCurrentLayer()), end.x, end.y, 0);
  if (chain.empty())
    return;
  if (!INTERACTIVE_ROUTE_CHECK(route.startObj, "RouteData.startObj") ||
      !INTERACTIVE_ROUTE_CHECK(route.signal, "RouteData.signal") ||
      !INTERACTIVE_ROUTE_CHECK(!route.routeStateHistory.empty(), "! RouteData.routeStateHistory.empty()"))
    return;
  oAny* last = chain.back();
  const tPoint target = GetSecondEnd(last);
  route.signal->ClearFlagsRecursive(ofVisited);
  std::vector<oAny*> marked;
  for (oAny* object : chain)
    Visit(object, marked);
  std::vector<oAny*> loop;
  Visit(route.startObj, marked);
  const bool found =
      FindLoop(route.startObj, route.routeStateHistory.front().mouseClick, target, true, marked, loop);
  for (oAny* object : marked)
    object->ClearFlags(ofVisited);
  route.signal->ClearFlagsRecursive(ofVisited);
  if (!found)
    return;
  for (oAny* object : loop) {
    object->Redraw(cTransformation(), nullptr);
    if (oAny* owner = object->Parent())
      owner->RemoveChild(object, true);
  }
}

void cCmdInteractiveRoute::ReleaseStartObjects()
{
  oDrawing* drawing = GetDrawing();
  for (tRouteData& route : theRoutes) {
    if (!route.startObj)
      continue;
    if (oWire* wire = route.startObj->ToWire()) {
      wire->SetRouteMark(0);
      if (wire->OneEnd() == wire->OtherEnd() && wire->IsListedInOwner() && drawing) {
        drawing->JoinUndoStep(GetCommandLine(QString()));
        wire->Parent()->RemoveChild(wire, false);
        drawing->EndUndoStep(1);
      }
    }
    route.startObj = nullptr;
  }
}

void cCmdInteractiveRoute::BeginCompletionStep()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  if (liveStepPending)
    drawing->JoinUndoStep(GetCommandLine(QString()));
  else
    drawing->BeginUndoStep(GetCommandLine(QString()));
}

void cCmdInteractiveRoute::EndCompletion(bool completed)
{
  if (oDrawing* drawing = GetDrawing())
    drawing->EndUndoStep(0);
  // The hockey sticks stay: the routes end with them.
  liveStepPending = false;
  EndRoute();
  if (!completed)
    Beep();
}

void cCmdInteractiveRoute::EndRoute()
{
  SetUndoRecording(true);
  if (!IsRouting())
    return;
  RollBackLiveStep();
  if (drawWindow) {
    drawWindow->SetCursorShape(RoutingCursor);
    drawWindow->SetHighlightObject(nullptr, 0);
    drawWindow->SetPseudoObject(nullptr, false, false, cTransformation(), false);
  }
  for (tRouteData& route : theRoutes)
    ClearPendingRoute(route);
  Commit();
  oDrawing* drawing = GetDrawing();
  if (drawing) {
    drawing->JoinUndoStep(GetCommandLine(QString()));
    {
      cBusyCursor busy;
      oBoard* board = drawing->GetBoard();
      for (tRouteData& route : theRoutes)
        if (route.signal && route.routeStateHistory.size() > 1 && board)
          CalculateRatsnest(board, route.signal, drawWindow);
    }
    drawing->EndUndoStep();
  }
  for (tRouteData& route : theRoutes)
    FinishRoute(route);
  theRoutes.clear();
  if (drawing && drawWindow && drawWindow->GetUndoHandler().IsRecording())
    drawing->EndUndoStep();
  routeEndsValid = true;
  if (drawing)
    drawing->GetSettings().GetGridSnap().ClearCapturePoint();
  pseudo.Clear();
  UpdatePrompt();
}

void cCmdInteractiveRoute::Finish()
{
  // A route still in progress is ended as the cancel path ends it: the derived Commit
  // is still there now, and no start copy, mark or stale airwire must stay behind.
  if (IsRouting()) {
    RollBackLiveStep();
    EndRoute();
  }
  cCmdRouteBase::Finish();
}
