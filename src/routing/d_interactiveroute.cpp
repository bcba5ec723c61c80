/*
 * Carries the shared half of the commands that draw track by hand: setting up and taking down the
 * editing frame, switching layers, testing vias, snapping, indicators, widths and input. Start
 * locks the window's undo handler and switches the ratsnest observer off, and the destructor
 * reverses both if Start got that far. While routes are in progress, most input handlers change a
 * setting and then replay the last mouse move, so that the track is placed again under the new
 * setting. The layer logic rests on a pair of members: routeLayer must match the drawing's current
 * layer, and nextLayer differs from it only while a layer change is waiting for the next click.
 */
#include "routing/d_interactiveroute.h"

#include "Document/Observer.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/undo.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "optionvariables.h"
#include "routing/obstrhandler.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"
#include "settings.h"

#include <Qt>

#include <cmath>
#include <cstdlib>

namespace InteractiveRouteDetail {

// SnapToSignal searches these two layers besides the copper layers, so that pads and vias are
// found whichever layer is being routed.
constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;

// The foot of the perpendicular from the point onto the segment, clamped to its ends;
// the offset from the first end is rounded, not the foot itself, so that the foot lies
// the same way from either end of a wire whatever its coordinates' signs.
tPoint ProjectOntoSegment(tPoint a, tPoint b, tPoint p)
{
  // The differences are taken in double because two 32-bit coordinates far apart could overflow
  // when subtracted, and their products even more so.
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  // Both ends coincide here, and the division below would be by zero.
  if (length2 <= 0)
    return a;
  const double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2;
  if (t <= 0)
    return a;
  if (t >= 1)
    return b;
  // With a = (0, 0), b = (10, 5) and p = (4, 4), t is (40 + 20) / 125 = 0.48, the offsets 4.8 and
  // 2.4 round to 5 and 2, and the foot is (5, 2).
  return tPoint(a.x + RoundToInt(t * dx), a.y + RoundToInt(t * dy));
}

// Whether the popup of the layer choice would be shown for the set, rather than the
// layer picked without asking: only then can the user be asked again.
bool OffersLayerPopup(const oDrawing* drawing, const cLayerSet& set)
{
  // An empty set stands for all layers, not for none.
  const cLayerSet& candidates = set.IsEmpty() ? AllLayers : set;
  const cLayerInfo& info = drawing->GetSettings().GetLayerInfo();
  int usable = 0;
  // A layer counts only when both of its two lowest flag bits are set; one of them alone is not
  // enough.
  for (int layer = 1; layer <= 255; ++layer)
    if (candidates.Contains(layer) && (info.flags[layer] & 0x03) == 0x03)
      ++usable;
  return usable > 2;
}

} // namespace InteractiveRouteDetail

int64_t GetTruncatedDistance(tPoint a, tPoint b)
{
  // Distances that differ by less than a unit can compare as equal: (0, 0) to (1, 1) is 1.41 and
  // gives 1, the same as (0, 0) to (1, 0).
  return int64_t(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// ---------------------------------------------------------------------------------
// Construction, start and end

cCmdInteractiveRoute::cCmdInteractiveRoute()
    : failIndicator(std::make_unique<cFailIndicator>()), snapIndicator(std::make_unique<cSnapIndicator>())
{
}

cCmdInteractiveRoute::~cCmdInteractiveRoute()
{
  oDrawing* drawing = GetDrawing();
  // The observer is switched on again only if it was on when the command started; a ratsnest that
  // was already off stays off.
  if (frameStarted && ratsnestObserverWasEnabled && drawing)
    if (cObserverManager* observers = drawing->GetObserverManager())
      observers->EnableObserver(okRatsnest);
  // A nested command that left the canvas alone may have left recording off, so it is switched on
  // before the pending step is rolled back. The handler's lock is released only further down,
  // after the rollback.
  if (frameStarted) {
    SetUndoRecording(true);
    RollBackLiveStep();
  }
  if (drawWindow) {
    drawWindow->SetCursorShape(int(Qt::BlankCursor));
    drawWindow->SetHighlightObject(nullptr, 0);
    // The container is a member of this command, so the window must not keep a pointer to it; a
    // temporary object that something else has set is left in place.
    if (drawWindow->GetPseudoObject() == &pseudo)
      drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
    if (frameStarted)
      drawWindow->GetUndoHandler().SetLocked(false);
  }
  if (GetRoutingWindow() == drawWindow)
    SetRoutingWindow(nullptr);
  // The containers hold the indicators and signals without owning them: they let go
  // before the indicators go.
  indicators.Clear();
  pseudo.Clear();
}

cCommand::eCommandState cCmdInteractiveRoute::Start()
{
  routeLayer = 0;
  nextLayer = 0;
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetBoard())
    return Error(TR("The Route command can only be used in a board!"));
  // Both error returns come before frameStarted is set, so a failed start leaves the undo lock and
  // the ratsnest observer untouched.
  if (!SetLayerSet(SignalLayers, false))
    return Error(TR("Can't activate Route layers!"));
  obstructionHandler = std::make_unique<cObstructionHandler>();
  hockeyStickBuilder = std::make_unique<tBendState>(InitBendState());
  // The indicators are drawn with the drawing's settings.
  if (!indicators.Parent())
    indicators.SetOwner(drawing);
  UpdatePrompt();
  routeEndsValid = true;
  if (drawWindow)
    drawWindow->GetUndoHandler().SetLocked(true);
  frameStarted = true;
  cDrawingSettings& settings = drawing->GetSettings();
  // A bend style that the current scheme does not offer is replaced by style 1 before the first
  // segment is drawn.
  if (!IsBendStyleInScheme(settings.bendScheme, settings.wireBend))
    settings.wireBend = 1;
  if (cObserverManager* observers = drawing->GetObserverManager()) {
    const cObserver* ratsnest = observers->FindObserver(okRatsnest);
    // The state is read before the observer is disabled, since afterwards it would always read as
    // off. A drawing without this observer counts as off.
    ratsnestObserverWasEnabled = ratsnest && ratsnest->IsEnabled();
    observers->DisableObserver(okRatsnest);
  }
  return csContinue;
}

void cCmdInteractiveRoute::SetUndoRecording(bool on)
{
  if (!drawWindow)
    return;
  cUndoHandler& handler = drawWindow->GetUndoHandler();
  // The lock is lifted just for the switch and then put back as it was found, so the method works
  // the same on a locked and on an unlocked handler.
  const bool locked = handler.IsLocked();
  handler.SetLocked(false);
  handler.SetEnabled(on, false, false);
  handler.SetLocked(locked);
}

// ---------------------------------------------------------------------------------
// Nesting

void cCmdInteractiveRoute::Suspend(bool takesCanvas)
{
  suspensionFlags.push_back(takesCanvas);
  SuspendChanged(true, takesCanvas);
  cCmdRouteBase::Suspend(takesCanvas);
}

void cCmdInteractiveRoute::Resume()
{
  // A resume without a matching suspension has no flag to act on and goes straight to the base
  // class.
  if (suspensionFlags.empty()) {
    cCmdRouteBase::Resume();
    return;
  }
  // Suspensions nest, so the newest flag belongs to this resume. Taking the oldest would mix up an
  // outer command that left the canvas alone with an inner one that took it.
  const bool flag = suspensionFlags.back();
  suspensionFlags.pop_back();
  SuspendChanged(false, flag);
  cCmdRouteBase::Resume();
}

void cCmdInteractiveRoute::SuspendChanged(bool suspended, bool flag)
{
  if (suspended) {
    // A command that takes the canvas ends the routes at once. Any other leaves them standing and
    // only pauses recording, which the matching resume turns on again.
    if (flag) {
      EndRoute();
      UpdatePrompt();
    } else if (IsRouting()) {
      // What the nested command changes is not mixed into the route's steps.
      SetUndoRecording(false);
    }
    return;
  }
  if (IsRouting()) {
    SetUndoRecording(true);
    if (flag)
      EndRoute();
  }
}

// ---------------------------------------------------------------------------------
// Layers

void cCmdInteractiveRoute::Space(uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing) {
    cCmdRouteBase::Space(modifiers);
    return;
  }
  // The step starts from nextLayer rather than from the current layer, so repeated presses move on
  // through the usable layers while the segment in hand stays on its own layer. Shift reverses the
  // direction.
  routeLayer = uint8_t(drawing->GetSettings().GetCurrentLayer());
  nextLayer =
      uint8_t(StepRouteLayer(GetUsableRouteLayers(), nextLayer, (modifiers & Qt::ShiftModifier) == 0));
  // Stepping back onto the route's own layer cancels the pending change, and the ordinary prompt
  // returns.
  if (nextLayer == routeLayer)
    UpdatePrompt();
  else
    ShowNextLayerPrompt();
  ReplayMouseMove();
}

void cCmdInteractiveRoute::SpaceWithCtrl(uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing) {
    cCmdRouteBase::SpaceWithCtrl(modifiers);
    return;
  }
  // This switch takes effect at once and without a via, so the choices are limited to layers on
  // which the routes' anchor objects can be joined.
  cLayerSet choices;
  GetLayerChoices(choices);
  // No layer to search in: nothing to switch to.
  if (choices.IsEmpty()) {
    Beep();
    return;
  }
  const int current = drawing->GetSettings().GetCurrentLayer();
  const int layer = StepRouteLayer(choices, current, (modifiers & Qt::ShiftModifier) == 0);
  // Getting the current layer back means that there is no other layer to step to.
  if (layer == current)
    Beep();
  else
    ChangeRouteLayer(layer);
}

void cCmdInteractiveRoute::GetLayerChoices(cLayerSet& choices)
{
  choices.Clear();
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const int current = drawing->GetSettings().GetCurrentLayer();
  // The layers of all routes are united. A pad contributes every usable layer, a via the usable
  // layers within its span, and anything else just the current layer. With layers 1, 2 and 16
  // usable, a via spanning 1 to 2 contributes 1 and 2.
  const cLayerSet usable = GetUsableRouteLayers();
  cLayerSet ValidStartLayers;
  for (const tRouteData& route : theRoutes) {
    const oAny* AnchorObj = GetAnchorObject(route);
    if (!KELVO_ASSERT(AnchorObj))
      continue;
    if (AnchorObj->ToPad()) {
      ValidStartLayers |= usable;
    } else if (const oVia* via = AnchorObj->ToVia()) {
      const cLayerSet span = Bitset(via->GetSpan());
      // The checks in this method only report; the loop carries on with whatever the set holds.
      INTERACTIVE_ROUTE_CHECK(span.Any(), "ViaSpan.Bitset().Count() > 0");
      const cLayerSet RouteValidStartLayers = span & usable;
      INTERACTIVE_ROUTE_CHECK(RouteValidStartLayers.Any(), "RouteValidStartLayers.Count() > 0");
      ValidStartLayers |= RouteValidStartLayers;
    } else {
      ValidStartLayers.Insert(current);
    }
  }
  INTERACTIVE_ROUTE_CHECK(ValidStartLayers.Any(), "ValidStartLayers.Count() > 0");
  choices = ValidStartLayers;
}

void cCmdInteractiveRoute::ChangeRouteLayer(int layer)
{
  // Both members take the new layer before the drawing does, because LayerChanged treats a current
  // layer that differs from routeLayer as a foreign choice and switches it back. Making them equal
  // also drops a pending via.
  routeLayer = nextLayer = uint8_t(layer);
  SetCurrentLayer(layer, true);
  // The newest history entry records the layer after the last click, which is now the new one;
  // older entries keep theirs.
  for (tRouteData& route : theRoutes)
    if (!route.routeStateHistory.empty())
      route.routeStateHistory.back().layer = uint8_t(layer);
}

bool cCmdInteractiveRoute::RawMiddleRelease(tPoint, uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return true;
  cDrawingSettings& settings = drawing->GetSettings();
  if (!IsRouting()) {
    ChooseLayer(GetLayerSet(), settings.GetCurrentLayer());
    return true;
  }
  const int previous = settings.GetCurrentLayer();
  if (!(modifiers & Qt::ShiftModifier)) {
    if (ChooseLayer(GetLayerSet(), nextLayer)) {
      // ChooseLayer has already made the choice the current layer, but without Shift it is only
      // meant for after the next click. So it is saved in nextLayer and the previous layer is made
      // current again, with routeLayer set first to match it.
      const int chosen = settings.GetCurrentLayer();
      routeLayer = uint8_t(previous);
      nextLayer = uint8_t(chosen);
      SetCurrentLayer(previous, true);
      const int CurrentLayer = settings.GetCurrentLayer();
      INTERACTIVE_ROUTE_CHECK(CurrentLayer == previous, "CurrentLayer == Parameters()->Layer");
    }
    if (nextLayer == routeLayer)
      UpdatePrompt();
    else
      ShowNextLayerPrompt();
    return true;
  }
  // With Shift the route end itself moves to a layer on which its object has copper.
  const oAny* anchor = GetAnchorObject(theRoutes.front());
  // The first route's anchor decides for all: a layer on which it connects is then given to every
  // route.
  if (!KELVO_ASSERT(anchor))
    return true;
  const tPoint end = GetSecondEnd(anchor);
  const bool asksAgain = InteractiveRouteDetail::OffersLayerPopup(drawing, GetLayerSet());
  // The loop ends when the choice is cancelled, when the same layer is chosen, or when the anchor
  // has copper on the chosen layer at its second end. Otherwise the previous layer is restored
  // before asking again, so a later cancel leaves nothing changed.
  for (;;) {
    if (!ChooseLayer(GetLayerSet(), previous))
      break;
    const int chosen = settings.GetCurrentLayer();
    if (chosen == previous)
      break;
    if (anchor->ConnectsAt(end.x, end.y, chosen)) {
      routeLayer = nextLayer = uint8_t(chosen);
      for (tRouteData& route : theRoutes)
        if (!route.routeStateHistory.empty())
          route.routeStateHistory.back().layer = uint8_t(chosen);
      break;
    }
    Beep();
    SetCurrentLayer(previous, true);
    // A choice made without asking would come out the same again.
    if (!asksAgain)
      break;
  }
  return true;
}

void cCmdInteractiveRoute::LayerChanged()
{
  if (editorWindow)
    editorWindow->RefreshParameterBar();
  oDrawing* drawing = GetDrawing();
  if (IsRouting() && drawing) {
    cDrawingSettings& settings = drawing->GetSettings();
    const int current = settings.GetCurrentLayer();
    // While routing, routeLayer has the final say: the pick is kept as nextLayer and the current
    // layer goes back to that of the segment in hand.
    if (routeLayer != current) {
      // A layer picked elsewhere becomes the layer after the next click.
      nextLayer = uint8_t(current);
      SetCurrentLayer(routeLayer, true);
    }
    // The kept placements may no longer suit the new state and are dropped. The class minimums can
    // change the current wire width, so each route reads its width only after they are applied.
    for (tRouteData& route : theRoutes) {
      ClearLastGoodRoute(route);
      ApplyClassMinimums(route.signal);
      route.width = settings.wireWidth.GetCurrent();
    }
    // The obstacles are brought up to date before the route ends are judged against them, and the
    // replayed move comes last so that it sees both results.
    UpdateObstacles();
    CheckRouteEnds();
    ReplayMouseMove();
  }
  UpdatePrompt();
}

void cCmdInteractiveRoute::ShowNextLayerPrompt()
{
  const oDrawing* drawing = GetDrawing();
  const oLayer* layer = drawing ? drawing->FindLayer(nextLayer) : nullptr;
  // If the drawing has no such layer there is no name to show, and the previous prompt stays.
  if (!layer)
    return;
  SetPrompt(TR("Left-click to place wire (double-click ends wire) ") + QChar(0x2666) + TR(" Next Layer: ") +
            layer->GetName());
}

// ---------------------------------------------------------------------------------
// Vias

oVia* cCmdInteractiveRoute::PlaceEndVia(oSignal* signal, tPoint point, uint8_t layer)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !signal)
    return nullptr;
  cDrawingSettings& settings = drawing->GetSettings();
  const int current = settings.GetCurrentLayer();
  // Null here means that no via is needed. Further down it also stands for a failure, which the
  // user has by then been told about.
  if (layer == current)
    return nullptr;
  const cViaSpan span = GetViaSpanEntry(settings.viaSpans, current, layer, 0);
  if (!IsValidViaSpan(span)) {
    const cGridSnap& grid = settings.GetGridSnap();
    ShowError(
        TR("Can't set via to layer '%1' at (%2 %3)")
            .arg(QString::number(routeLayer), grid.FormatUnitValue(point.x), grid.FormatUnitValue(point.y)));
    // The pending layer change is given up, so the next click does not run into the same missing
    // span again.
    nextLayer = uint8_t(current);
    return nullptr;
  }
  const cDesignRules* rules = drawing->GetDesignRules();
  const bool microVia = rules && rules->IsMicroViaSpan(span, settings.copperLayers, 0);
  return signal->CreateVia(point.x, point.y, InvalidViaSpan, span, microVia, 0);
}

bool cCmdInteractiveRoute::CanPlaceViaAt(oSignal* signal, tPoint& point)
{
  const oDrawing* drawing = GetDrawing();
  // True is also the answer when there is nothing to test: with obstacles off, with a route end
  // already invalid, or with no layer change pending. The point then stays as it is.
  if (!routeEndsValid || !drawing || drawing->GetSettings().obstacleMode == 0)
    return true;
  KELVO_ASSERT(obstructionHandler);
  const cDrawingSettings& settings = drawing->GetSettings();
  const int current = settings.GetCurrentLayer();
  if (nextLayer == current)
    return true;
  // The span is built from the lower layer to the higher one and counts from zero: going from
  // layer 16 to layer 1 gives MakeViaSpan(0, 15), the same as going from 1 to 16.
  const int first = std::min<int>(current, nextLayer);
  const int last = std::max<int>(current, nextLayer);
  // This via is only a probe carrying the drawing's via settings; it ends with the method, and
  // what the caller gets is the answer and the point.
  oVia via(signal);
  via.Set(point.x, point.y, GetParameterListValue(settings.viaDiameter, 0),
          GetParameterListValue(settings.viaDrill, 0), settings.viaShape, MakeViaSpan(first - 1, last - 1),
          false);
  return FindViaPosition(&via, point);
}

// ---------------------------------------------------------------------------------
// Route ends, snapping and indicators

void cCmdInteractiveRoute::CheckRouteEnds()
{
  // The flag starts out true, so with obstacles off every end counts as valid. Otherwise a single
  // bad end makes the flag false for all routes.
  routeEndsValid = true;
  const oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetSettings().obstacleMode != 0)
    for (const tRouteData& route : theRoutes)
      if (!IsRouteEndValid(route)) {
        routeEndsValid = false;
        break;
      }
  // The system cursor is normally hidden while the command runs, and shows only as the forbidden
  // sign when an end is invalid.
  if (drawWindow)
    drawWindow->SetCursorShape(routeEndsValid ? int(Qt::BlankCursor) : int(Qt::ForbiddenCursor));
}

tPoint cCmdInteractiveRoute::GetConnectionPoint(oAny* object, tPoint point, uint32_t modifiers, bool exactEnd)
{
  // This first snap ignores the modifiers and serves to pick an end; a point along the wire is
  // snapped again below with the modifiers applied.
  const tPoint snapped = SnapPointAt(point, 0, snapGrid);
  const oWire* wire = object ? object->ToWire() : nullptr;
  if (!wire)
    return object ? GetFirstEnd(object) : snapped;
  const tPoint a = wire->OneEnd();
  const tPoint b = wire->OtherEnd();
  // An arc is joined only at its ends, because the projection below works on a straight line. At
  // equal distance the first end wins.
  if (wire->IsArc() || exactEnd)
    return GetTruncatedDistance(b, snapped) < GetTruncatedDistance(a, snapped) ? b : a;
  // Within half the wire's width an end takes precedence over the segment, so a click near the end
  // joins exactly there instead of leaving a tiny offset. The first end is tested first.
  if (IsWithinHalfWidth(a, snapped, wire->width))
    return a;
  if (IsWithinHalfWidth(b, snapped, wire->width))
    return b;
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().GetGridSnap().ClearCapturePoint();
  return InteractiveRouteDetail::ProjectOntoSegment(a, b, SnapPointAt(point, modifiers, snapGrid));
}

bool cCmdInteractiveRoute::SnapToSignal(oSignal* signal, tPoint& point, uint32_t modifiers,
                                        bool showIndicator)
{
  oDrawing* drawing = GetDrawing();
  if (!signal || !drawing) {
    point = SnapPointAt(point, modifiers, snapGrid);
    if (showIndicator)
      HideSnapIndicator();
    return false;
  }
  cDrawingSettings& settings = drawing->GetSettings();
  const int current = settings.GetCurrentLayer();
  // The pending layer is searched too, since the via placed by the next click can join copper
  // there.
  cLayerSet layers{current, InteractiveRouteDetail::PadsLayer, InteractiveRouteDetail::ViasLayer};
  if (nextLayer != current && nextLayer != 0)
    layers.Insert(nextLayer);
  const int32_t snapLength = OptionVariables.snapLength;
  const cBox box(point.x - snapLength, point.y - snapLength, point.x + snapLength, point.y + snapLength);
  std::vector<oAny*> found;
  drawing->FindObjectsInBox(box, layers, found);
  oAny* nearest = nullptr;
  int64_t nearestDistance = 0;
  for (oAny* object : found) {
    // Only copper of this signal flagged as prerouted attracts the point; polygons never do.
    if (object->Signal() != signal || object->ToPolygon() || !object->HasFlags(ofPrerouted))
      continue;
    int64_t distance;
    if (const oWire* wire = object->ToWire())
      distance = DistancePointSegment(wire->x1, wire->y1, wire->x2, wire->y2, point.x, point.y);
    else
      distance = GetTruncatedDistance(GetFirstEnd(object), point);
    // The search box is square, so its corners lie beyond the snap length: with a length of 100,
    // an object offset by (80, 80) is in the box but 113 away and is dropped.
    if (distance > snapLength)
      continue;
    // At equal distance the first found stays.
    if (!nearest || distance < nearestDistance) {
      nearest = object;
      nearestDistance = distance;
    }
  }
  cGridSnap& grid = settings.GetGridSnap();
  if (nearest) {
    point = GetConnectionPoint(nearest, point, modifiers, false);
    grid.SetCapturePoint(point.x, point.y, false);
    if (showIndicator)
      ShowSnapIndicator(point);
    return true;
  }
  // With no copper in reach, the capture point of an earlier snap is cleared before the point goes
  // to the grid.
  grid.ClearCapturePoint();
  point = SnapPointAt(point, modifiers, snapGrid);
  if (showIndicator)
    HideSnapIndicator();
  return false;
}

void cCmdInteractiveRoute::ShowFailIndicator(tPoint center, tPoint towardPoint)
{
  if (!KELVO_ASSERT(failIndicator))
    return;
  BeginShowingIndicator(failIndicator.get());
  failIndicator->center = center;
  failIndicator->towardPoint = towardPoint;
  EndShowingIndicator();
}

void cCmdInteractiveRoute::HideFailIndicator()
{
  if (KELVO_ASSERT(failIndicator))
    HideIndicator(failIndicator.get());
}

void cCmdInteractiveRoute::ShowSnapIndicator(tPoint center)
{
  if (!KELVO_ASSERT(snapIndicator))
    return;
  BeginShowingIndicator(snapIndicator.get());
  snapIndicator->center = center;
  EndShowingIndicator();
}

void cCmdInteractiveRoute::HideSnapIndicator()
{
  if (KELVO_ASSERT(snapIndicator))
    HideIndicator(snapIndicator.get());
}

// The first of three steps: this call, then the new points, then EndShowingIndicator. The old
// highlight has to come off before the points change, while the indicator still knows where it was
// drawn.
void cCmdInteractiveRoute::BeginShowingIndicator(oAny* indicator)
{
  if (indicators.Contains(indicator)) {
    // Repaints where the indicator was before it moves.
    if (drawWindow)
      drawWindow->SetHighlightObject(nullptr, 0);
  } else {
    indicators.Add(indicator);
  }
}

void cCmdInteractiveRoute::EndShowingIndicator()
{
  if (drawWindow)
    drawWindow->SetHighlightObject(&indicators, 1);
}

void cCmdInteractiveRoute::HideIndicator(oAny* indicator)
{
  // Hiding an indicator that is not shown does nothing, so callers need not keep track.
  if (!indicators.Contains(indicator))
    return;
  // The highlight is taken off before the container changes and set again afterwards, so the other
  // indicator, if shown, stays visible.
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);
  const bool Result = indicators.RemoveFirst(indicator);
  KELVO_ASSERT(Result);
  if (drawWindow)
    drawWindow->SetHighlightObject(&indicators, 0);
}

// ---------------------------------------------------------------------------------
// Width and drill

void cCmdInteractiveRoute::ApplyAutoWidthAndDrill(oSignal* signal, tPoint point, uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!signal || !drawing)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  // With Shift, the first wire of the signal on the current layer that ends exactly at the point
  // supplies the width, and the net class values are skipped. If there is none, the method goes on
  // as without Shift.
  if (modifiers & Qt::ShiftModifier) {
    const int current = settings.GetCurrentLayer();
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const oWire* wire = child->ToWire();
      if (!wire || wire->layer != current || (wire->OneEnd() != point && wire->OtherEnd() != point))
        continue;
      if (settings.wireWidth.GetCurrent() != wire->width)
        settings.wireWidth.Add(wire->width, true);
      ApplyClassMinimums(signal);
      return;
    }
  }
  // The option is off by default; without it the current width and drill stay, apart from the
  // minimums applied below.
  if (KelvoRc.GetInt(QStringLiteral("Option.AutoSetRouteWidthAndDrill"), 0, true) != 0)
    if (const cDesignRules* rules = drawing->GetDesignRules()) {
      const int width = rules->GetMinWidth(signal->netClass);
      const int drill = rules->GetMinDrill(signal->netClass);
      if (settings.wireWidth.GetCurrent() != width)
        settings.wireWidth.Add(width, true);
      if (settings.viaDrill.GetCurrent() != drill)
        settings.viaDrill.Add(drill, true);
    }
  ApplyClassMinimums(signal);
}

void cCmdInteractiveRoute::ApplyClassMinimums(oSignal* signal)
{
  oDrawing* drawing = GetDrawing();
  if (!signal || !drawing || drawing->GetSettings().obstacleMode == 0)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  // Both values are read before either setting is changed.
  const int32_t width = GetRouteWidth(signal);
  const int32_t drill = GetRouteDrill(signal);
  if (settings.wireWidth.GetCurrent() != width)
    settings.wireWidth.Add(width, false);
  if (settings.viaDrill.GetCurrent() != drill)
    settings.viaDrill.Add(drill, false);
}

// ---------------------------------------------------------------------------------
// Keys, buttons and words

void cCmdInteractiveRoute::ReplayMouseMove()
{
  // The move is replayed without modifiers, so a Shift or Ctrl held at that moment does not affect
  // it.
  if (drawWindow && drawWindow->GetDisplayDevice())
    RawMouseMove(drawWindow->GetCursorDrawingPosition(), 0);
}

void cCmdInteractiveRoute::KeyPress(int key, uint32_t modifiers)
{
  const oDrawing* drawing = GetDrawing();
  switch (key) {
  case Qt::Key_Backspace:
    BackUpLastClick();
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Without obstacles there is no engine to hand the route to.
    if (drawing && (drawing->GetSettings().obstacleMode == 1 || drawing->GetSettings().obstacleMode == 2))
      Complete();
    break;
  default:
    cCmdRouteBase::KeyPress(key, modifiers);
    break;
  }
}

bool cCmdInteractiveRoute::RawRightPress(tPoint, uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return false;
  // The live step was placed with the old bend, so it is rolled back before the bend changes; the
  // replayed move then places it anew.
  RollBackLiveStep();
  const bool control = (modifiers & Qt::ControlModifier) != 0;
  // The option swaps the two actions. When it is off, a plain click flips the bend and Ctrl steps
  // to the next style; when it is on, Ctrl flips and a plain click steps.
  if (control == CachedOptions.legacyRightClickWireBendStyle)
    FlipBend();
  else
    drawing->GetSettings().NextBendStyle(int(modifiers));
  ReplayMouseMove();
  return true;
}

bool cCmdInteractiveRoute::FlipBend()
{
  // Only the remembered bend state changes here, not the segments already placed; a caller has to
  // replay the mouse move to make the flip visible.
  const oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing || !hockeyStickBuilder)
    return false;
  ::FlipBend(*hockeyStickBuilder, drawing->GetSettings().wireBend);
  return true;
}

cCommand::eCommandState cCmdInteractiveRoute::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(drawing))
    return csError;
  // Numbers are tried first and set the wire width; a text that is neither a number nor the swap
  // word is handled as a quoted parameter.
  if (IsNumericText(text)) {
    if (!SetWireWidth(drawing->GetSettings(), text))
      return Error(QString());
    return csContinue;
  }
  if (text.compare(QLatin1String("SwapEnd"), Qt::CaseInsensitive) == 0) {
    SwapRouteEnds();
    return csContinue;
  }
  return QuotedParameter(text);
}

void cCmdInteractiveRoute::SetPoint(int32_t x, int32_t y, uint32_t flags)
{
  // The comparison applies only while routing; before that, a repeated point still goes through,
  // as it may be the one that starts a route.
  if (IsRouting() && tPoint(x, y) == mousePoint)
    return;
  cCmdRouteBase::SetPoint(x, y, flags);
}

bool cCmdInteractiveRoute::IsEmptyHanded()
{
  return !IsRouting();
}

bool cCmdInteractiveRoute::IsChoosingObject()
{
  return false;
}
