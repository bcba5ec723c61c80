#include "routing/d_singleroute.h"

#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/contourmaker.h"
#include "routing/glosser.h"
#include "routing/obstrhandler.h"
#include "routing/obstrlayout.h"
#include "routing/obstrutils.h"
#include "routing/ripuptoolutils.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"
#include "settings.h"
#include "texttools.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SingleRouteDetail {

// The bend styles offered while a single track is routed.
constexpr int RouteBendScheme = 1;
// Bend style 2 draws one straight segment and style 7 follows the anchor wire: neither
// has a bend side to choose.
constexpr int StraightBend = 2;
constexpr int FollowingBend = 7;

bool HasBendSide(int style)
{
  return style != StraightBend && style != FollowingBend;
}

bool HasLength(const oWire* wire)
{
  return wire->x1 != wire->x2 || wire->y1 != wire->y2;
}

tPoint Offset(tPoint point, tDirection direction)
{
  return tPoint(int32_t(int64_t(point.x) + direction.dx), int32_t(int64_t(point.y) + direction.dy));
}

// Layer 0 (no layer) and the pads layer of through-hole pads.
bool IsOnEveryLayer(int layer)
{
  return layer == 0 || layer == 17;
}

oWire* MakeWire(tPoint from, tPoint to, int32_t width, int layer)
{
  oWire* wire = new oWire();
  wire->Set(from.x, from.y, to.x, to.y, width, layer, 0);
  return wire;
}

uint8_t HandledObstacleMode(const cDrawingSettings& settings)
{
  const int mode = settings.obstacleMode;
  // A straight segment has no bend to push with, and the shapes of the styles 7 to 9
  // are not pushed: they keep clear of what they meet, the pushable wires included.
  if (mode == 2 && (settings.wireBend == StraightBend || IsUnledBendStyle(settings.wireBend)))
    return 1;
  return uint8_t(mode);
}

// How far the chords of an arc's centre line may lie inside the arc, in units.
constexpr double ArcChordDepth = 1;
// How far before the obstacle a route that is cut short ends, in units: its end must not
// touch the obstacle's outline.
constexpr double StopMargin = 32;

// The wire's centre line: an arc by equal chords that lie within ArcChordDepth of it.
tLineString CentreLine(const oWire* wire)
{
  if (!wire->IsArc())
    return MakeLineString(wire);
  double cx = 0, cy = 0, radius = 0;
  wire->GetArcCenter(cx, cy, &radius);
  const double sweep = wire->GetCurveRadians();
  const double step = radius > ArcChordDepth ? 2 * std::acos(1 - ArcChordDepth / radius) : M_PI / 2;
  const int chords = int(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, 20000.0));
  const double start = std::atan2(double(wire->y1) - cy, double(wire->x1) - cx);
  tLineString line;
  line.reserve(size_t(chords) + 1);
  line.push_back(tDoublePoint(wire->x1, wire->y1));
  for (int i = 1; i < chords; ++i) {
    const double angle = start + sweep * i / chords;
    line.push_back(tDoublePoint(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
  }
  line.push_back(tDoublePoint(wire->x2, wire->y2));
  return line;
}

double LineLength(const tLineString& line)
{
  double length = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    length += std::hypot(line[i + 1].x() - line[i].x(), line[i + 1].y() - line[i].y());
  return length;
}

// The part of the wire, from its first end, whose copper keeps clear of every
// obstruction: 1 for all of it.
double ClearFraction(cObstructionLayout& layout, const oWire* wire)
{
  const tLineString line = CentreLine(wire);
  const double length = LineLength(line);
  if (!(length > 0))
    return 1;
  const double clear = layout.GetClearLength(line);
  return clear >= length ? 1 : clear / length;
}

// The wire ends before the fraction of its length at which it runs into an obstruction:
// a straight one along its line, an arc along its circle, under undo. False when no
// part of it that keeps clear is left.
bool CutShort(oDrawing* drawing, cObstructionLayout& layout, oWire* wire, double fraction)
{
  const tPoint first = wire->OneEnd(), second = wire->OtherEnd();
  const int32_t fullCurve = wire->curve;
  const double sweep = wire->GetCurveRadians();
  const double length = LineLength(CentreLine(wire));
  double cx = 0, cy = 0, radius = 0;
  if (fullCurve != 0)
    wire->GetArcCenter(cx, cy, &radius);
  const double start = std::atan2(double(first.y) - cy, double(first.x) - cx);
  double keep = fraction * length - StopMargin;
  for (int attempt = 0; attempt < 8 && keep >= 1; ++attempt) {
    const double part = keep / length;
    tPoint end;
    int32_t curve = 0;
    if (fullCurve != 0) {
      const double angle = start + sweep * part;
      end = tPoint(int32_t(std::lround(cx + radius * std::cos(angle))),
                   int32_t(std::lround(cy + radius * std::sin(angle))));
      curve = int32_t(std::lround(fullCurve * part));
    } else {
      end = tPoint(int32_t(std::lround(first.x + (double(second.x) - first.x) * part)),
                   int32_t(std::lround(first.y + (double(second.y) - first.y) * part)));
    }
    if (end == first)
      return false;
    drawing->ModifyObject(wire, [wire, end, curve] {
      wire->SetEnd(end);
      wire->curve = curve;
    });
    const double left = ClearFraction(layout, wire);
    if (left >= 1)
      return true;
    // The rounded end still reaches in: back off by what it reaches in, and more.
    keep = left * keep - StopMargin * (attempt + 2);
  }
  return false;
}

} // namespace SingleRouteDetail

cCmdSingleRoute::cCmdSingleRoute()
{
}

cCmdSingleRoute::~cCmdSingleRoute()
{
  if (IsRouting())
    Finish();
}

cCommand::eCommandState cCmdSingleRoute::Start()
{
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().SetBendScheme(SingleRouteDetail::RouteBendScheme);
  return cCmdInteractiveRoute::Start();
}

void cCmdSingleRoute::UpdatePrompt()
{
  if (IsRouting())
    // The engine's name is a product name and stays as it is in every language.
    SetPrompt(TR("Left-click to place wire (double-click ends wire), Press SPACE to change layers, or Press ENTER "
                 "to complete the route using") +
              QStringLiteral(" Quick Route."));
  else
    SetPrompt(TR("Left-click to select signal object to route"));
}

bool cCmdSingleRoute::RawLeftPress(tPoint point, uint32_t modifiers)
{
  if (IsRouting()) {
    RouteClick(point, modifiers);
    flip = false;
    return true;
  }
  oAny* found = FindRouteStart(GetDrawing(), point, [](oAny* object) { return object->Signal() != nullptr; });
  if (found)
    StartSingleRoute(point, modifiers, found);
  else
    Beep();
  return true;
}

void cCmdSingleRoute::StartSingleRoute(tPoint point, uint32_t modifiers, oAny* object)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  ClearPickMarks(drawing);
  flip = false;
  stoppedShort = false;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  tRouteData route;
  // A start that fails has beeped already.
  if (StartRouteAt(point, object, modifiers, route, false)) {
    AddStartedRoute(std::move(route));
    if (cDrawWindow* canvas = GetDrawWindow())
      canvas->SetPseudoObject(&pseudo, false, false, IdentityTransformation, false);
  }
  drawing->EndUndoStep(0);
}

cCommand::eCommandState cCmdSingleRoute::QuotedParameter(const QString& text)
{
  EndRoute();
  const QString name = ToUpperAscii(text);
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  oSignal* signal = board ? board->FindSignal(name) : nullptr;
  if (!signal) {
    ShowError(TR("Signal '%1' not found").arg(name));
    return csContinue;
  }
  cDrawWindow* canvas = GetDrawWindow();
  const tPoint cursor = canvas ? canvas->GetCursorDrawingPosition() : mousePoint;
  if (oWire* airWire = signal->FindNearestAirwire(cursor.x, cursor.y))
    StartSingleRoute(cursor, 0, airWire);
  else
    ShowError(TR("Signal '%1' has no airwires").arg(name));
  return csContinue;
}

cCommand::eCommandState cCmdSingleRoute::WordParameter(const QString& text)
{
  if (text.compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0) {
    Complete();
    return csContinue;
  }
  return cCmdInteractiveRoute::WordParameter(text);
}

bool cCmdSingleRoute::FlipBend()
{
  const bool flipped = cCmdInteractiveRoute::FlipBend();
  const oDrawing* drawing = GetDrawing();
  if (flipped && drawing && SingleRouteDetail::HasBendSide(drawing->GetSettings().wireBend))
    flip = !flip;
  return flipped;
}

bool cCmdSingleRoute::RouteToPoint(tPoint& point, uint32_t modifiers)
{
  KELVO_ASSERT(theRoutes.size() == 1);
  oDrawing* drawing = GetDrawing();
  if (theRoutes.empty() || !drawing)
    return false;
  tRouteData& TheRoute = theRoutes.front();
  if (!SnapToSignal(TheRoute.signal, point, modifiers))
    ConstrainPoint(TheRoute, point, modifiers);
  if (!CanPlaceViaAt(TheRoute.signal, point))
    return false;
  const cDrawingSettings& settings = drawing->GetSettings();
  oAny* endObject = GetRouteEndObject(TheRoute);
  const oWire* endWire = endObject ? endObject->ToWire() : nullptr;
  bool useFlip = false;
  bool flipValue = false;
  if (endWire && SingleRouteDetail::HasLength(endWire) && SingleRouteDetail::HasBendSide(settings.wireBend)) {
    const tPoint end = endWire->OtherEnd();
    const tPoint ahead = SingleRouteDetail::Offset(end, GetEndDirection(endWire));
    useFlip = true;
    flipValue = GetTurn(end, ahead, point) == 0 ? flip : !flip;
  }
  AimHockeyStick(point, TheRoute, useFlip, flipValue, GetParameterListValue(settings.routeRadius, 0), endObject);
  return true;
}

void cCmdSingleRoute::ConstrainPoint(const tRouteData& route, tPoint& point, uint32_t modifiers)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing->GetSettings().wireBend == SingleRouteDetail::StraightBend)
    return;
  const tPoint openEnd = GetOpenEndPoint(route);
  oAny* anchor = GetAnchorObject(route);
  if (const oWire* anchorWire = anchor ? anchor->ToWire() : nullptr;
      anchorWire && SingleRouteDetail::HasLength(anchorWire)) {
    tObjectList connected;
    GetConnectedObjects(anchorWire, openEnd, anchorWire->GetLayer(), connected);
    bool branched = false;
    for (const oAny* object : connected)
      branched = branched || object->ToWire();
    if (!branched) {
      const tPoint end = anchorWire->OtherEnd();
      const tDirection along = GetEndDirection(anchorWire);
      const double ahead = double(along.dx) * (double(point.x) - end.x) + double(along.dy) * (double(point.y) - end.y);
      if (!(ahead > 0)) {
        int position = 0;
        ProjectPointOnLine(point, end, SingleRouteDetail::Offset(end, tDirection{-along.dy, along.dx}), point,
                           position);
      }
    }
  }
  if (!(modifiers & Qt::ControlModifier))
    return;
  const tDirection step = GetCompassStep(tDirection{point.x - openEnd.x, point.y - openEnd.y});
  tPoint projected;
  int position = 0;
  ProjectPointOnLine(point, openEnd, SingleRouteDetail::Offset(openEnd, step), projected, position);
  point = projected;
  if (step.dx == 0 || step.dy == 0)
    return;
  cGridSnap& grid = drawing->GetSettings().GetGridSnap();
  // Snapping switched off leaves every point on the grid.
  if (grid.SnapCoordinate(openEnd.x, int(modifiers)) != openEnd.x ||
      grid.SnapCoordinate(openEnd.y, int(modifiers)) != openEnd.y)
    return;
  tPoint snapped = projected;
  grid.Enable();
  grid.SnapPoint(snapped.x, snapped.y, int(modifiers));
  grid.Disable();
  const int64_t runX = int64_t(snapped.x) - openEnd.x;
  const int64_t runY = int64_t(snapped.y) - openEnd.y;
  if (runY == runX * step.dx * step.dy) {
    point = snapped;
    return;
  }
  // The grid point beside the diagonal: one grid step back toward it in y.
  const int32_t gridStep = int32_t(std::lround(grid.GetStep(int(modifiers))));
  const int sign = snapped.y < projected.y ? -1 : 1;
  point = tPoint(snapped.x, int32_t(int64_t(snapped.y) - int64_t(sign) * gridStep));
}

bool cCmdSingleRoute::ApplyRoute(tRouteData&, cRoutePath& path, bool)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(obstructionHandler) || !drawing)
    return true;
  return obstructionHandler->HandlePath(SingleRouteDetail::HandledObstacleMode(drawing->GetSettings()), path);
}

bool cCmdSingleRoute::ApplyBlockedRoute(tRouteData&, cRoutePath& path)
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(obstructionHandler) || !drawing)
    return true;
  if (obstructionHandler->HandleBlockedPath(SingleRouteDetail::HandledObstacleMode(drawing->GetSettings()), path))
    return true;
  ShowStatusMessage(TR("The route's end is too close to other copper for this width: a segment that runs "
                       "into other copper is not placed"));
  return false;
}

void cCmdSingleRoute::UpdateObstacles()
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(IsRouting()) || !drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  if (settings.obstacleMode == 0)
    return;
  RollBackLiveStep();
  if (KELVO_ASSERT(obstructionHandler))
    obstructionHandler->SetRoutingLayer(theRoutes.front().signal, uint8_t(settings.GetCurrentLayer()),
                                        GetParameterListValue(settings.wireWidth, 0),
                                        SingleRouteDetail::HandledObstacleMode(settings));
  CheckRouteEnds();
}

bool cCmdSingleRoute::IsRouteEndValid(const tRouteData& route)
{
  if (!KELVO_ASSERT(obstructionHandler))
    return true;
  if (const oDrawing* drawing = GetDrawing())
    obstructionHandler->GetLayout().FollowPushing(SingleRouteDetail::HandledObstacleMode(drawing->GetSettings()) == 2);
  return obstructionHandler->IsPointFree(GetOpenEndPoint(route));
}

bool cCmdSingleRoute::ApplyUnledRoute(tRouteData& route, std::vector<oWire*>& wires, oVia* via)
{
  namespace D = SingleRouteDetail;
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(obstructionHandler) || !drawing || !route.signal || wires.empty())
    return true;
  cObstructionLayout& layout = obstructionHandler->GetLayout();
  // Nothing is pushed for these shapes: every wire of another signal is in the way.
  layout.FollowPushing(false);
  size_t blocked = 0;
  double fraction = 1;
  for (; blocked < wires.size(); ++blocked) {
    fraction = D::ClearFraction(layout, wires[blocked]);
    if (fraction < 1)
      break;
  }
  if (blocked == wires.size()) {
    stoppedShort = false;
    return true;
  }
  // The wire that runs into the obstacle ends just before it, and what came after it
  // goes: it would have led on through the obstacle.
  std::vector<oAny*> dropped;
  if (via && via->Parent())
    dropped.push_back(via);
  for (size_t i = wires.size(); i-- > blocked + 1;)
    dropped.push_back(wires[i]);
  oWire* cut = wires[blocked];
  if (!D::CutShort(drawing, layout, cut, fraction))
    dropped.push_back(cut);
  for (oAny* object : dropped) {
    object->Redraw(IdentityTransformation, nullptr);
    if (oAny* owner = object->Parent())
      owner->RemoveChild(object, true);
  }
  stoppedAt = GetCurrentEndPoint(route);
  if (!stoppedShort)
    Beep();
  stoppedShort = true;
  const cGridSnap& grid = drawing->GetSettings().GetGridSnap();
  ShowStatusMessage(TR("This wire bend is not led around obstacles: the route stops at (%1 %2), before other "
                       "copper")
                        .arg(grid.FormatUnitValue(stoppedAt->x), grid.FormatUnitValue(stoppedAt->y)));
  return true;
}

bool cCmdSingleRoute::PrepareCompletion()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || theRoutes.empty())
    return false;
  tRouteData& TheRoute = theRoutes.front();
  oWire* airWire = TheRoute.airWire;
  if (!airWire || !airWire->IsListedInOwner())
    return false;
  const int current = drawing->GetSettings().GetCurrentLayer();
  oAny* target = FindObjectAtAirwireEnd(airWire, airWire->OtherEnd(), current);
  if (!target)
    return false;
  const int targetLayer = target->GetLayer();
  oAny* endObject = GetRouteEndObject(TheRoute);
  const int endLayer = endObject ? endObject->GetLayer() : current;
  // A through-hole pad, or an object on no layer, joins the route on any layer: the
  // engine needs no via to reach it.
  if (endLayer == targetLayer || SingleRouteDetail::IsOnEveryLayer(endLayer) ||
      SingleRouteDetail::IsOnEveryLayer(targetLayer))
    return true;
  const tPoint end = GetCurrentEndPoint(TheRoute);
  nextLayer = uint8_t(targetLayer);
  tPoint viaPoint = end;
  if (!CanPlaceViaAt(TheRoute.signal, viaPoint))
    return false;
  std::vector<oWire*> wires;
  if (viaPoint != end) {
    tPoint bend;
    if (ObstrUtils::GetOctilinearCorner(end, viaPoint, bend)) {
      wires.push_back(SingleRouteDetail::MakeWire(end, bend, TheRoute.width, current));
      wires.push_back(SingleRouteDetail::MakeWire(bend, viaPoint, TheRoute.width, current));
    } else {
      wires.push_back(SingleRouteDetail::MakeWire(end, viaPoint, TheRoute.width, current));
    }
  }
  // A way to the via that had to stop short of an obstacle does not reach it: the via
  // went with the rest, and there is nothing to hand on.
  stoppedAt.reset();
  return PlaceSegments(TheRoute, wires, uint8_t(targetLayer), viaPoint) && !stoppedAt;
}

void cCmdSingleRoute::Complete()
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return;
  BeginCompletionStep();
  bool completed = PrepareCompletion();
  if (completed)
    completed = RunRouteAirWire(theRoutes.front().airWire);
  EndCompletion(completed);
}

void cCmdSingleRoute::Commit()
{
  oDrawing* drawing = GetDrawing();
  if (!KELVO_ASSERT(!theRoutes.empty()) || !drawing)
    return;
  tRouteData& TheRoute = theRoutes.front();
  if (!TheRoute.startObj)
    return;
  KELVO_ASSERT(TheRoute.signal);
  drawing->JoinUndoStep(GetCommandLine(QString()));
  std::vector<oAny*> chain;
  CollectRouteChain(TheRoute, chain);
  ReleaseStartObjects();
  if (!chain.empty()) {
    cRoutePath path(chain);
    GlossingEngine::Instance().MergeCollinearWires(path);
    if (TheRoute.signal)
      RipupToolUtils::OptimizeWires(TheRoute.signal);
  }
  drawing->EndUndoStep(0);
}
