/*
 * Routes several signals side by side as one bundle, on top of the single-route command whose
 * mouse, layer and undo handling it extends. Left clicks first draw selection lines that collect
 * objects in a container; a right-button release turns that container into routes, checks them and
 * computes the anchor line. From then on moves and clicks go to the base class, except that a move
 * onto a prerouted target lets the autorouter finish the bundle as a live step. The spacing words
 * change one shared spacing, kept between the largest clearance any pair needs and a share of the
 * board's extent. Commit glosses the paths together, while hold marks on wires, set for
 * walk-around mode, must be cleared when the command ends.
 */
#include "routing/d_multiroute.h"

#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/d_routebase.h"
#include "routing/glosser.h"
#include "routing/obstrhandler.h"
#include "routing/ripuptoolutils.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"
#include "routing/violationdetector.h"
#include "settings.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <vector>

namespace MultiRouteDetail {

constexpr int BundleBendScheme = 2;
constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;
constexpr uint32_t RightButtonMark = 0x2;
constexpr int WalkAroundMode = 1;
// The larger side of a board without an outline: 127 mm.
constexpr int64_t DefaultBoardExtent = 40640000;

// The object has copper on the layer: a through-hole pad on every layer, a via on the
// layers of its span.
bool LiesOnLayer(const oAny* object, int layer)
{
  // The via test comes first because a via is judged by its span and not by the single layer that
  // GetLayer returns.
  if (const oVia* via = object->ToVia())
    return via->SpansLayer(layer);
  const int own = object->GetLayer();
  return own == layer || own == PadsLayer;
}

bool IsContactOrViaObject(const oAny* object)
{
  return object->ToContact() || object->ToVia();
}

// A copper wire that other objects of its signal join at both ends continues a track:
// a route cannot start at it.
bool IsJoinedAtBothEnds(const oAny* object)
{
  // Airwires and objects that are not wires are never rejected here. For a copper wire one open
  // end is enough to let a route start, and SelectedStartPoint then finds that end.
  const oWire* wire = object->ToWire();
  if (!wire || wire->IsAirWire())
    return false;
  tObjectList first, second;
  GetConnectedObjects(wire, wire->OneEnd(), wire->layer, first);
  GetConnectedObjects(wire, wire->OtherEnd(), wire->layer, second);
  return !first.empty() && !second.empty();
}

void ForEachBoardWire(oBoard* board, const std::function<void(oSignal*, oWire*)>& action)
{
  if (!board)
    return;
  // The iterator takes a non-const list, hence the casts; the walk itself changes neither list.
  // The action runs in the middle of the iteration, so it must not add or remove signals or wires.
  // The actions passed in this file only set or clear a flag.
  for (cObjectListIterator signalIt(const_cast<cObjectList&>(board->GetSignals())); oAny* item = signalIt.Current();
       signalIt.Next()) {
    oSignal* signal = item->ToSignal();
    if (!signal)
      continue;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oWire* wire = child->ToWire())
        action(signal, wire);
  }
}

// Where a route from the object starts: a contact's or via's centre, the end of an
// airwire nearer to the pointer (where a pair was clicked), a copper wire's open end (its
// second end when both are open).
tPoint SelectedStartPoint(const oAny* object, tPoint pointer)
{
  // Relies on IsJoinedAtBothEnds having filtered the object first: with both ends of a copper wire
  // joined, the last line would fall back to OneEnd although nothing is open there.
  const oWire* wire = object->ToWire();
  if (!wire)
    return GetFirstEnd(object);
  if (wire->IsAirWire())
    return pointer;
  return IsFreeWireEnd(wire, wire->OtherEnd()) ? wire->OtherEnd() : wire->OneEnd();
}

} // namespace MultiRouteDetail


cCmdMultiRoute::cCmdMultiRoute() {}

cCmdMultiRoute::~cCmdMultiRoute()
{
  // A route still in progress is ended while this class's commit still exists.
  if (IsRouting())
    Finish();
  // UpdateObstacles leaves hold marks on the wires of other signals in walk-around mode. They
  // belong to this command only, so they are taken off the whole board before it goes.
  if (oDrawing* drawing = GetDrawing())
    MultiRouteDetail::ForEachBoardWire(drawing->GetBoard(), [](oSignal*, oWire* wire) { wire->ClearFlags(ofHold); });
  ResetSelection();
  delete selectedObjects;
  selectedObjects = nullptr;
}

QString cCmdMultiRoute::TranslateText(const char* text)
{
  return TR(text);
}

// ---------------------------------------------------------------------------------
// Spacing

int32_t cCmdMultiRoute::GetInitialSpacing()
{
  return GetCurrentGap();
}

// Before routing has begun the spacing words change nothing: the spacing only means
// something between routes, and the maximum would divide by the number of routes.
void cCmdMultiRoute::SetMinSpacing()
{
  if (IsRouting())
    spacing = GetMinSpacing();
}

void cCmdMultiRoute::DecSpacing()
{
  const oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return;
  // The sum is done in 64 bits so that a large grid step cannot overflow before the limit is
  // applied. With a spacing of 1000, a step of 400 and a minimum of 800, the result is 800 and not
  // 600.
  const int64_t grid = int64_t(drawing->GetSettings().GetGridSnap().GetStep(0));
  spacing = int32_t(std::max<int64_t>(int64_t(spacing) - grid, GetMinSpacing()));
}

void cCmdMultiRoute::IncSpacing()
{
  const oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return;
  // Mirrors DecSpacing with the upper limit: a step that would pass the maximum lands exactly on
  // it.
  const int64_t grid = int64_t(drawing->GetSettings().GetGridSnap().GetStep(0));
  spacing = int32_t(std::min<int64_t>(int64_t(spacing) + grid, GetMaxSpacing()));
}

int cCmdMultiRoute::GetViaPattern()
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetSettings().viaPattern : 0;
}

bool cCmdMultiRoute::GetZoneBend(bool firstHalf)
{
  // The flag is handed back as it is, so the two halves of a zone get opposite bends.
  return firstHalf;
}

// Compares each pair of routes once and keeps the largest clearance their net classes demand under
// the given rule. Pairs needing 100, 250 and 0 give 250, which is then wide enough between any two
// neighbours whatever their order. A pair without rules or without a signal counts as 0; with
// fewer than two routes there is no pair and the result is -1.
int32_t cCmdMultiRoute::GetLargestPairClearance(int cDesignRuleParameters::*rule) const
{
  const oDrawing* drawing = GetDrawing();
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  int32_t result = -1;
  for (size_t i = 0; i < theRoutes.size(); ++i)
    for (size_t j = i + 1; j < theRoutes.size(); ++j) {
      const oSignal* a = theRoutes[i].signal;
      const oSignal* b = theRoutes[j].signal;
      const int32_t clearance =
          rules && a && b ? rules->GetNetClassClearance(rules->*rule, a->netClass, b->netClass) : 0;
      result = std::max(result, clearance);
    }
  return result;
}

int32_t cCmdMultiRoute::GetMinSpacing() const
{
  return GetLargestPairClearance(&cDesignRuleParameters::mdWireWire);
}

// The larger side of the outline's bounding box, divided by the number of routes. Without a board,
// a shape or outline points the default extent is used: four routes then get at most 40640000 / 4
// = 10160000.
int32_t cCmdMultiRoute::GetMaxSpacing() const
{
  const oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  int64_t extent = MultiRouteDetail::DefaultBoardExtent;
  if (const std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr) {
    const std::vector<tPoint> points = shape->GetOutlinePoints();
    if (!points.empty()) {
      // Starting from the opposite extremes makes the first point set all four limits. The 64-bit
      // type also keeps the differences below from overflowing for coordinates far apart.
      int64_t left = INT64_MAX, bottom = INT64_MAX, right = INT64_MIN, top = INT64_MIN;
      for (const tPoint& point : points) {
        left = std::min<int64_t>(left, point.x);
        right = std::max<int64_t>(right, point.x);
        bottom = std::min<int64_t>(bottom, point.y);
        top = std::max<int64_t>(top, point.y);
      }
      extent = std::max(right - left, top - bottom);
    }
  }
  // Only asked while routing; the guard keeps a caller without routes off a division
  // by zero.
  const uint64_t count = std::max<uint64_t>(theRoutes.size(), 1);
  return int32_t(uint64_t(extent) / count);
}

// ---------------------------------------------------------------------------------
// Start, words and prompts

cCommand::eCommandState cCmdMultiRoute::Start()
{
  // The bend scheme is a drawing setting, so it is written before the base class starts and can
  // read it.
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().SetBendScheme(MultiRouteDetail::BundleBendScheme);
  UpdatePrompt();
  if (!selectedObjects)
    selectedObjects = new oContainer;
  return cCmdInteractiveRoute::Start();
}

// Quoted text has no meaning for a bundle: it is swallowed without an error and the command goes
// on.
cCommand::eCommandState cCmdMultiRoute::QuotedParameter(const QString&)
{
  return csContinue;
}

cCommand::eCommandState cCmdMultiRoute::WordParameter(const QString& text)
{
  using tWordAction = void (cCmdMultiRoute::*)();
  // Built once, on the first call. The keys are lower case and the typed word is lowered before
  // the lookup, so case does not matter. A word that is not in the table belongs to the base
  // class.
  static const QHash<QString, tWordAction> words = {
      {QStringLiteral("decspacing"), &cCmdMultiRoute::DecSpacing},
      {QStringLiteral("incspacing"), &cCmdMultiRoute::IncSpacing},
      {QStringLiteral("minspacing"), &cCmdMultiRoute::SetMinSpacing},
      {QStringLiteral("complete"), &cCmdMultiRoute::Complete},
  };
  const auto found = words.constFind(text.toLower());
  if (found == words.constEnd())
    return cCmdInteractiveRoute::WordParameter(text);
  (this->*found.value())();
  // The mouse has not moved, so the last move is replayed to let the routes follow the changed
  // spacing at once.
  ReplayMouseMove();
  return csContinue;
}

void cCmdMultiRoute::UpdatePrompt()
{
  if (IsRouting())
    // The engine's name is a product name and stays as it is in every language.
    SetPrompt(TR("Left-click to place wires, Press SPACE to switch layers, command line MINSPACING, INCSPACING, "
                 "or DECSPACING for spacing, Press ENTER key to complete the routes using") +
              QStringLiteral(" Quick Route"));
  else
    SetPrompt(TR("Click to draw a line that adds pads, vias, or wires to the selection.   Right-Click to begin "
                 "routing"));
}

// ---------------------------------------------------------------------------------
// Mouse

bool cCmdMultiRoute::RawLeftPress(tPoint point, uint32_t modifiers)
{
  // The same click has three meanings, tested in this order: place wires while routing, end the
  // line being drawn, or start a new one. Each line thus takes two clicks, and several lines can
  // add to one selection before routing begins.
  if (IsRouting())
    RouteClick(point, modifiers);
  else if (selectionTool)
    FinishSelectionLine();
  else
    BeginSelectionLine(point);
  return true;
}

bool cCmdMultiRoute::RawMouseMove(tPoint point, uint32_t modifiers)
{
  // A move carrying the right-button mark is handled as a release: it begins routing, or goes to
  // the base class when routes already exist.
  if (modifiers & MultiRouteDetail::RightButtonMark)
    return RawRightRelease(point, modifiers);
  if (selectionTool) {
    mousePoint = point;
    selectionTool->Update(point, modifiers);
    return true;
  }
  // The target is tried before the ordinary move. When the autorouter has reached it, the base
  // class must not see the move, or it would lay its own wires over the result.
  if (IsRouting() && QuickRouteOnTarget(point)) {
    mousePoint = point;
    return true;
  }
  return cCmdInteractiveRoute::RawMouseMove(point, modifiers);
}

bool cCmdMultiRoute::RawRightPress(tPoint, uint32_t)
{
  // The press is consumed without effect; the release does the work. Acting on both would begin
  // routing and then hand the same click to the new routes.
  return true;
}

bool cCmdMultiRoute::RawRightRelease(tPoint point, uint32_t modifiers)
{
  // The base class acts on the press, so while routing the release is passed to it as one.
  if (IsRouting())
    cCmdInteractiveRoute::RawRightPress(point, modifiers);
  else
    BeginRouting();
  return true;
}

void cCmdMultiRoute::CancelObjectChoice()
{
  ResetSelection();
}

bool cCmdMultiRoute::IsChoosingObject()
{
  return selectionTool != nullptr;
}

// ---------------------------------------------------------------------------------
// Selection

void cCmdMultiRoute::BeginSelectionLine(tPoint point)
{
  INTERACTIVE_ROUTE_CHECK(theRoutes.empty(), "theRoutes.empty()");
  if (!INTERACTIVE_ROUTE_CHECK(!selectionTool, "!selectionTool"))
    return;
  selectionTool = new cSelectLine(drawWindow);
  selectionTool->Begin(point);
}

void cCmdMultiRoute::FinishSelectionLine()
{
  if (!selectionTool)
    return;
  // The highlight goes before the selection is taken over, because the container is shown as the
  // tracked object from here on.
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);
  if (!selectedObjects)
    selectedObjects = new oContainer;
  // An object picked by an earlier line is taken again: the duplicates are sorted out
  // when routing begins.
  for (oAny* object : selectionTool->TakeSelection())
    if (object->Signal())
      selectedObjects->Add(object);
  if (drawWindow)
    drawWindow->SetTrackedObject(selectedObjects, IdentityTransformation, false);
  delete selectionTool;
  selectionTool = nullptr;
}

void cCmdMultiRoute::ResetSelection()
{
  if (selectionTool) {
    selectionTool->Clear();
    delete selectionTool;
    selectionTool = nullptr;
  }
  // The window still points at the container as its tracked object, so it is detached before the
  // container is emptied. The container itself is kept for the next selection.
  if (drawWindow)
    drawWindow->SetTrackedObject(nullptr, IdentityTransformation, true);
  if (selectedObjects)
    selectedObjects->Clear();
}

// Turns the selection into routes. One route is started for each usable object inside a single
// undo step; then the routes are validated and the anchor line is computed. If any of this fails,
// the routes are finished and dropped and the command is back at selecting.
void cCmdMultiRoute::BeginRouting()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  if (!selectedObjects || selectedObjects->Count() < 2) {
    Error(TR("At least 2 objects need to be selected to route"));
    return;
  }
  ClearPickMarks(drawing);
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // The container changes as the routes start: the list is taken first.
  const std::vector<oAny*> objects = selectedObjects->GetItems();
  for (oAny* object : objects) {
    if (MultiRouteDetail::IsJoinedAtBothEnds(object))
      continue;
    tRouteData route;
    // A failed start ends the loop but keeps the routes already started; whether they are enough
    // is decided by the count below.
    if (!StartRouteAt(MultiRouteDetail::SelectedStartPoint(object, mousePoint), object, 0, route, true))
      break;
    AddStartedRoute(std::move(route));
  }
  // The step is closed before validation, because ValidateRoutes may join it again to turn an
  // airwire round.
  drawing->EndUndoStep(0);
  ResetSelection();
  // The order matters: ValidateRoutes can erase routes, so the anchor line is computed only from
  // those that survive. The selection has already been reset here, so after a failure the user
  // selects afresh.
  if (theRoutes.size() < 2 || !ValidateRoutes() || !ComputeAnchorLine()) {
    for (tRouteData& route : theRoutes)
      FinishRoute(route);
    theRoutes.clear();
    pseudo.Clear();
    UpdatePrompt();
    return;
  }
  // Set only now, since the spacing words are ignored until there are routes.
  spacing = GetInitialSpacing();
  if (drawWindow)
    drawWindow->SetPseudoObject(&pseudo, false, false, IdentityTransformation, false);
  routeLayer = nextLayer = uint8_t(drawing->GetSettings().GetCurrentLayer());
}

// Checks the layer of every start object, drops routes that would run along the same airwire from
// its other end, and then insists on one route per signal. It changes theRoutes, so indices and
// references taken before the call do not hold afterwards. On false the caller ends the remaining
// routes.
bool cCmdMultiRoute::ValidateRoutes()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  const int current = drawing->GetSettings().GetCurrentLayer();
  for (const tRouteData& route : theRoutes)
    if (!route.startObj || !MultiRouteDetail::LiesOnLayer(route.startObj, current)) {
      Error(TR("The selected objects must be routable on the current layer."));
      return false;
    }
  // Collects indices instead of erasing inside the loops, which would shift the routes still to be
  // compared. The set keeps each index once and in order, so erasing from the back leaves the
  // lower indices valid. Example: routes 0, 1 and 2 share an airwire and only 1 starts at a pad;
  // the pairs mark 0, 0 and 2, then 2 and 0 are erased and 1 stays.
  std::set<size_t> removed;
  for (size_t i = 0; i < theRoutes.size(); ++i)
    for (size_t j = i + 1; j < theRoutes.size(); ++j) {
      const tRouteData& a = theRoutes[i];
      const tRouteData& b = theRoutes[j];
      // Two routes of one signal are duplicates only with the same airwire, and that includes both
      // having none. With different airwires they are left for the uniqueness test below, which
      // rejects them. When neither starts at a contact or via, the later one stays; when both do,
      // the earlier one.
      if (a.signal != b.signal || a.airWire != b.airWire)
        continue;
      // The route that starts at a pad, SMD or via stays.
      removed.insert(MultiRouteDetail::IsContactOrViaObject(a.startObj) ? j : i);
    }
  // The other route of a removed one carries the same signal: its marks stay.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it)
    theRoutes.erase(theRoutes.begin() + std::ptrdiff_t(*it));
  // A removed route that started at the airwire's far end turned the shared airwire
  // toward itself: the survivor's airwire leads from its own start again.
  for (tRouteData& route : theRoutes)
    if (route.airWire && !route.routeStateHistory.empty() &&
        route.airWire->OtherEnd() == route.routeStateHistory.front().mouseClick &&
        route.airWire->OneEnd() != route.airWire->OtherEnd()) {
      // Joined to the step in which the routes were started, so that one undo takes back the turn
      // as well.
      drawing->JoinUndoStep(GetCommandLine(QString()));
      TurnWireRound(route.airWire);
      drawing->EndUndoStep(0);
    }
  // Counted again because the removal above may have left a single route, for instance when both
  // ends of one airwire were selected. That case gets the same message as real duplicates.
  bool unique = theRoutes.size() >= 2;
  for (size_t i = 0; unique && i < theRoutes.size(); ++i)
    for (size_t j = i + 1; unique && j < theRoutes.size(); ++j)
      unique = theRoutes[i].signal != theRoutes[j].signal;
  if (!unique) {
    Error(TR("The selection must have all unique signals.   Duplicate signals found in selection."));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// Completion

void cCmdMultiRoute::Complete()
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return;
  // The step is opened before the airwires are read, and the matching EndCompletion gets the
  // outcome of the run.
  BeginCompletionStep();
  std::vector<oWire*> airWires;
  for (const tRouteData& route : theRoutes)
    if (route.airWire)
      airWires.push_back(route.airWire);
  // One run for all of them, even beyond the engine's limit: the engine says so itself.
  EndCompletion(RunRouteAirWires(airWires));
}

// Looks for prerouted copper under the pointer where one of the routes has to arrive, and if there
// is some, lets the autorouter route the airwires of the whole bundle. False means that nothing
// was routed, and the mouse move then takes its normal course.
bool cCmdMultiRoute::QuickRouteOnTarget(tPoint point)
{
  oDrawing* drawing = GetDrawing();
  if (!IsRouting() || !drawing)
    return false;
  const int current = drawing->GetSettings().GetCurrentLayer();
  std::vector<oAny*> found;
  // The pads and vias layers are searched besides the current one, since such objects can have
  // copper on the current layer without lying on it. IsPointOnCopper then settles whether they do.
  drawing->FindObjectsAtPoint(point.x, point.y, cLayerSet{current, MultiRouteDetail::PadsLayer, MultiRouteDetail::ViasLayer}, found);
  oAny* touched = nullptr;
  tPoint connection;
  for (oAny* object : found) {
    if (!object->HasFlags(ofPrerouted) || !IsPointOnCopper(object, point, current))
      continue;
    for (const tRouteData& route : theRoutes) {
      const oWire* airWire = route.airWire;
      if (!airWire || object->Signal() != route.signal)
        continue;
      // The far end of the route's own airwire must meet the object. Touching prerouted copper of
      // the right signal somewhere else is not enough.
      const tPoint target = airWire->OtherEnd();
      if (object->ConnectsAt(target.x, target.y, current)) {
        touched = object;
        connection = target;
        break;
      }
    }
    if (touched)
      break;
  }
  if (!touched)
    return false;

  // The result of the previous move is taken back first, so that attempts do not pile up. The
  // airwires are read from the routes only after this.
  RollBackLiveStep();
  const unsigned batchSize = GetRouterMaxAirWires(drawing);
  drawing->BeginUndoStep(QStringLiteral("Quick Route ") + TR("Airwires"));
  std::vector<oWire*> batch;
  for (size_t i = 0; i < theRoutes.size(); ++i) {
    // Airwires are gathered up to the engine's limit and the rest go with the last route, even if
    // that route has no airwire itself. With a limit of 4 and 10 airwires the runs get 4, 4 and 2.
    if (theRoutes[i].airWire)
      batch.push_back(theRoutes[i].airWire);
    const bool last = i + 1 == theRoutes.size();
    if (batch.empty() || (batch.size() < batchSize && !last))
      continue;
    const bool routed = RunRouteAirWires(batch);
    batch.clear();
    // The routed airwires stay as the live step, which the next move takes back unless
    // a click keeps it.
    if (!liveStepPending)
      liveStepPending = routed;
    // A failed batch stops the rest, but an earlier success keeps liveStepPending set, so what was
    // routed until then stays as the live step.
    if (!routed)
      break;
  }
  drawing->EndUndoStep(1);
  if (!liveStepPending)
    return false;
  MarkPendingRoutes();
  HideFailIndicator();
  ShowSnapIndicator(GetConnectionPoint(touched, connection, 0, true));
  return true;
}

// ---------------------------------------------------------------------------------
// Commit, push and obstacles

void cCmdMultiRoute::Commit()
{
  // Cleans up the finished bundle: collects the copper of each route, glosses all paths in one
  // call and then optimizes the wires of each routed signal. It all joins the existing undo step,
  // so routing and clean-up are undone together.
  oDrawing* drawing = GetDrawing();
  if (!drawing || theRoutes.empty())
    return;
  drawing->JoinUndoStep(GetCommandLine(QString()));
  std::vector<cRoutePath> paths;
  paths.reserve(theRoutes.size());
  for (const tRouteData& route : theRoutes) {
    if (!route.startObj)
      continue;
    std::vector<oAny*> chain;
    CollectRouteChain(route, chain);
    if (!chain.empty())
      paths.emplace_back(chain);
  }
  ReleaseStartObjects();
  // The addresses are taken only after the last path has been added, because a vector that grows
  // moves its elements.
  std::vector<cRoutePath*> pathPointers;
  for (cRoutePath& path : paths)
    pathPointers.push_back(&path);
  const oDrawing* owner = theRoutes.front().signal ? theRoutes.front().signal->GetOwnerDrawing() : drawing;
  GlossingEngine& engine = GlossingEngine::Instance();
  // The smoothing command leaves its own mode behind.
  engine.SetMode(0);
  if (!pathPointers.empty())
    engine.GlossPaths(pathPointers, IsOrthogonalBendStyle(owner ? owner : drawing));
  for (const tRouteData& route : theRoutes)
    if (route.signal)
      RipupToolUtils::OptimizeWires(route.signal);
  drawing->EndUndoStep(0);
}

// Tells whether the path fits, pushing obstacles if the mode allows it, and on request glosses the
// part of the route that is still moving. With obstacle mode 0, or one of the three bend settings
// tested here, nothing is pushed and the path is accepted as it is.
bool cCmdMultiRoute::ApplyRoute(tRouteData& route, cRoutePath& path, bool glossAfter)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return true;
  const cDrawingSettings& settings = drawing->GetSettings();
  if (settings.obstacleMode == 0 || settings.wireBend == 7 || settings.wireBend == 8 || settings.wireBend == 9)
    return true;
  if (!INTERACTIVE_ROUTE_CHECK(obstructionHandler, "obstructionHandler"))
    return true;
  // In walk-around mode the other signals' wires carry the hold mark, so the push
  // moves nothing of theirs and only answers whether the path fits.
  const bool pushed = obstructionHandler->PushPath(uint8_t(settings.obstacleMode), path, false);
  if (!pushed || !glossAfter)
    return pushed;
  std::vector<oAny*> chain;
  CollectRouteChain(route, chain);
  // Everything up to and including the anchor is left out of the glossing. With the chain A, B, C,
  // D and the anchor B, only C and D are glossed; if the anchor is not in the chain, the whole
  // chain is.
  const oAny* anchor = GetAnchorObject(route);
  const auto afterAnchor = std::find(chain.begin(), chain.end(), anchor);
  if (afterAnchor != chain.end())
    chain.erase(chain.begin(), afterAnchor + 1);
  if (chain.empty())
    return pushed;
  cRoutePath glossed(chain);
  // The wire clearance is replaced by the bundle's just for this gloss. Nothing may return between
  // here and the restoring call, or the changed rule would stay in force.
  const int32_t oldClearance = ApplyBundleClearance();
  GlossingEngine& engine = GlossingEngine::Instance();
  engine.SetMode(0);
  engine.GlossPath(glossed, IsOrthogonalBendStyle(drawing), false);
  RestoreWireWireClearance(oldClearance);
  return pushed;
}

// Brings the hold marks in line with the obstacle mode and the present routes, so it has to run
// again when either changes. Outside walk-around mode every mark is removed, which lets a push
// move the wires.
void cCmdMultiRoute::UpdateObstacles()
{
  oDrawing* drawing = GetDrawing();
  if (!INTERACTIVE_ROUTE_CHECK(IsRouting(), "IsRouting()") || !drawing)
    return;
  oBoard* board = drawing->GetBoard();
  if (drawing->GetSettings().obstacleMode != MultiRouteDetail::WalkAroundMode) {
    MultiRouteDetail::ForEachBoardWire(board, [](oSignal*, oWire* wire) { wire->ClearFlags(ofHold); });
    return;
  }
  // Taken back before the walk, so that the marks are set on the board without the live step's
  // wires.
  RollBackLiveStep();
  std::vector<const oSignal*> routed;
  for (const tRouteData& route : theRoutes)
    routed.push_back(route.signal);
  // A signal held while an earlier route started is routed itself now.
  MultiRouteDetail::ForEachBoardWire(board, [&routed](oSignal* signal, oWire* wire) {
    if (std::find(routed.begin(), routed.end(), signal) == routed.end())
      wire->SetFlags(ofHold);
    else
      wire->ClearFlags(ofHold);
  });
}

// Tests the spot where the route ends now with a wire of zero length, which is a dot as wide as
// the route, on the current layer. A route without a signal or history has nothing to test and
// counts as valid.
bool cCmdMultiRoute::IsRouteEndValid(const tRouteData& route)
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !route.signal || route.routeStateHistory.empty())
    return true;
  const tPoint end = route.routeStateHistory.back().mouseClick;
  oWire probe;
  probe.Set(end.x, end.y, end.x, end.y, route.width, drawing->GetSettings().GetCurrentLayer(), 0);
  // Owned by the signal so that the signal's own copper does not count, but not one of
  // its wires.
  probe.SetOwner(route.signal);
  const bool clear = !HasViolation(&probe);
  // The probe lives on the stack and is not in the signal's list, so the link is cut before it is
  // destroyed.
  probe.SetOwner(nullptr);
  return clear;
}

// A bundle keeps its loops: the override does nothing in place of the base class's step.
void cCmdMultiRoute::RemoveLoops(tRouteData&, cRoutePath&) {}

void cCmdMultiRoute::EndRoute()
{
  // The base class ends the routes first; only then are the selection and the tracked object
  // cleared, leaving the command ready for a new line.
  cCmdInteractiveRoute::EndRoute();
  ResetSelection();
}
