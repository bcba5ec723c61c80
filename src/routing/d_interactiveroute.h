// The frame of the commands that draw a track under the user's hand (ROUTE, ROUTEDIFF,
// ROUTEMULTI): the routes in progress, the live step that every mouse move places and
// the next one rolls back, the layer logic with its pending via, the prompts and the
// indicators. Views that follow the board hold back their expensive refreshes while one
// of these commands runs, since every move of the track edits the board.
#pragma once

#include "checks/calcrat.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_multip.h"
#include "model/o_wire.h"
#include "routing/d_routebase.h"
#include "routing/routesegments.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class cLayerSet;
class cObstructionHandler;
class cRoutePath;
class oSignal;
class oVia;

// ---------------------------------------------------------------------------------
// One route in progress.

// One committed click: where it was and the current layer after it.
struct tRouteState {
  tPoint mouseClick;
  uint8_t layer = 0;
};

// The last hockey stick that could be placed, kept so that a refused attempt can show
// it again.
struct tLastGoodRoute {
  bool isValid = false;
  // The open end of the route after that placement.
  tPoint endPoint;
  // Owned copies of the segments.
  std::vector<oWire*> wires;
  // The next layer at that time.
  uint8_t layer = 0;
};

struct tRouteData {
  tRouteData() = default;
  // Deletes what the record still owns: the copies of the last good route and hockey-
  // stick wires that were never given to the signal.
  ~tRouteData();
  tRouteData(tRouteData&& other) noexcept;
  tRouteData& operator=(tRouteData&& other) noexcept;
  tRouteData(const tRouteData&) = delete;
  tRouteData& operator=(const tRouteData&) = delete;

  oSignal* signal = nullptr;
  // A contact, a via, or a wire whose second end is the start point.
  oAny* startObj = nullptr;
  // The object at the open end of the committed route; null until the first click.
  oAny* lastRouteObj = nullptr;
  // The signal's airwire from the route's open end to its target, or null.
  oWire* airWire = nullptr;
  int32_t width = 0;
  // A short wire that leads a bundled route away from its start; null in the single
  // route.
  std::unique_ptr<oWire> stubWire;
  // The one or two segments from the last click toward the mouse; owned by the record
  // until they are placed.
  std::vector<oWire*> hockeyStick;
  // Finds the target of the airwire.
  std::unique_ptr<tRatsnestData> ratsnest;
  // One entry per committed click, the first being the start; never empty while the
  // record is routed.
  std::vector<tRouteState> routeStateHistory;
  tLastGoodRoute lastGoodRoute;
};

// A consistency check of the route commands, reported with the program's own text for
// the condition (the source expression as the commands are known by), not the macro's.
#define INTERACTIVE_ROUTE_CHECK(condition, text)                                                             \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

// The distance of the points, truncated to whole units: the route commands compare
// distances so.
int64_t GetTruncatedDistance(tPoint a, tPoint b);

// The object an airwire end attaches to on the layer, as a route that starts at that end
// takes it; null when nothing is there.
oAny* FindObjectAtAirwireEnd(const oWire* airWire, tPoint end, int layer);

// The bits on the signal, on every object of it and on the contacts its references
// name (the pads live in the elements' packages, not in the signal).
void SetSignalMarks(oSignal* signal, uint32_t bits, bool on);

// Styles 7 to 9 draw their own shapes (the arc-based and rounded bends) that the
// obstacle model does not lead around obstacles: a route may only stop them short.
bool IsUnledBendStyle(int style);

// ---------------------------------------------------------------------------------
// The indicators drawn in the canvas while routing.

// A half circle around the blocked end of a route, facing the mouse.
class cFailIndicator : public oAnyPseudo {
public:
  ~cFailIndicator() override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("FailIndicator"); }

  int32_t radius = 203200;
  int32_t lineWidth = 24384;
  tPoint towardPoint;
  tPoint center;
};

// A diagonal cross on the copper the mouse point snapped to.
class cSnapIndicator : public oAnyPseudo {
public:
  ~cSnapIndicator() override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("SnapIndicator"); }

  int32_t halfSize = 65024;
  int32_t lineWidth = 8128;
  tPoint center;
};

// ---------------------------------------------------------------------------------
// The command frame.

class cCmdInteractiveRoute : public cCmdRouteBase {
  Q_OBJECT
public:
  cCmdInteractiveRoute();
  // Rolls a pending live step back but does not end a route in progress: the derived
  // Commit is gone here. Finish ends it while it still can.
  ~cCmdInteractiveRoute() override;

  // ---- Route data and route state
  // Builds a route record from a picked object; false, after a beep, when no start
  // object can be made.
  bool StartRouteAt(tPoint point, oAny* picked, uint32_t modifiers, tRouteData& route, bool exactEnd);
  void InitRouteData(tRouteData& route, tPoint point, oSignal* signal, oAny* startObj, oWire* airWire);
  // The objects the route has added, in order from the start object on.
  void CollectRouteChain(const tRouteData& route, std::vector<oAny*>& chain);
  // The start object while only the start is committed, else the last route object.
  oAny* GetAnchorObject(const tRouteData& route) const;
  // The last object of the route chain, or the start object for an empty chain.
  oAny* GetRouteEndObject(const tRouteData& route);
  // The end of the route chain, or the open end point for an empty chain.
  tPoint GetCurrentEndPoint(const tRouteData& route);
  // The second end of the stub wire, else the last click.
  tPoint GetOpenEndPoint(const tRouteData& route) const;
  // Where a route on the object connects near the point: a contact's centre, a via's
  // position, or a point of a wire (an end, or the snapped point on the segment).
  tPoint GetConnectionPoint(oAny* object, tPoint point, uint32_t modifiers, bool exactEnd);
  // Keeps the placed segments of one route; true when the route reached copper its
  // signal had before.
  bool CommitClick(tRouteData& route, uint32_t modifiers);
  // The left click while routing: commits every route, or ends the routes when the
  // last move placed nothing.
  void RouteClick(tPoint point, uint32_t modifiers);
  // A click whose route end lies on a pad or via of another signal is refused with a
  // beep and a word on the status line; true when it was.
  bool RefusesEndOnForeignCopper();
  void BackUpClick(tRouteData& route);
  // BACKSPACE: takes back the segment of the last click of every route.
  void BackUpLastClick();
  void SwapRouteEnd(tRouteData& route);
  // "SwapEnd": every route goes on from the far end of its airwire, or nothing changes.
  void SwapRouteEnds();
  void ClearLastGoodRoute(tRouteData& route);
  // A route that has just started joins theRoutes: its signal's copper is what the
  // route may snap to and end on, the signal is shown, and the layers and the obstacles
  // follow the current layer.
  void AddStartedRoute(tRouteData&& route);
  void FinishRoute(tRouteData& route);
  bool IsRouting() const { return !theRoutes.empty(); }

  // ---- The route-command operations, in slot order (the first five are the base's).
  void UpdatePrompt() override = 0;
  void SpaceWithCtrl(uint32_t modifiers) override;
  void Space(uint32_t modifiers) override;
  void GetLayerChoices(cLayerSet& choices) override;
  void ChangeRouteLayer(int layer) override;
  virtual void RemoveLoops(tRouteData& route, cRoutePath& path);
  virtual bool FlipBend();
  // May move the point (snapping, a via that fits elsewhere); false when nothing can
  // be placed there.
  virtual bool RouteToPoint(tPoint& point, uint32_t modifiers) = 0;
  virtual bool ApplyRoute(tRouteData& route, cRoutePath& path, bool allowPush) = 0;
  // A path proposed while a route's end lies inside an obstruction, where no walk can
  // start; the frame places it as it is.
  virtual bool ApplyBlockedRoute(tRouteData& route, cRoutePath& path);
  // The wires just placed (and the via at their end, or null) in a bend style that the
  // obstacle model cannot lead around obstacles (7 to 9), while obstacles count: the
  // frame keeps them as they are. A command that cuts them short of an obstacle notes
  // where in stoppedAt, and the fail indicator shows there.
  virtual bool ApplyUnledRoute(tRouteData& route, std::vector<oWire*>& wires, oVia* via);
  virtual void Complete() = 0;
  virtual void Commit() = 0;
  virtual void UpdateObstacles() = 0;
  virtual bool IsRouteEndValid(const tRouteData& route) = 0;
  virtual void EndRoute();

  // ---- Overrides of the command
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  void Suspend(bool takesCanvas) override;
  void Resume() override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  // A typed point where the mouse already is moves nothing: typed twice, it is the
  // second click of a double click, as a real one, between whose clicks the mouse stays.
  void SetPoint(int32_t x, int32_t y, uint32_t flags) override;
  bool RawMiddleRelease(tPoint point, uint32_t modifiers) override;
  bool RawRightPress(tPoint point, uint32_t modifiers) override;
  void KeyPress(int key, uint32_t modifiers) override;
  void LayerChanged() override;
  // Idle while not routing.
  bool IsEmptyHanded() override;
  bool IsChoosingObject() override;
  // A route still in progress when the command ends by another way than the cancel
  // path is ended here as the cancel path ends it.
  void Finish() override;

  // ---- Command frame
  // Recording of the window's undo handler and its partner, switched by this command
  // alone while the handler stays locked for it.
  void SetUndoRecording(bool on);
  // suspended: a nested command suspends this one (flag: it takes the canvas), or this
  // one resumes.
  void SuspendChanged(bool suspended, bool flag);
  // The layer-change prompt, with the name of the next layer.
  void ShowNextLayerPrompt();
  // A via at the point from the current layer to the layer when they differ; the error
  // and no via for a span the drawing does not offer.
  oVia* PlaceEndVia(oSignal* signal, tPoint point, uint8_t layer);
  // Whether the pending via fits at the point, or at a point nearby that it moves to.
  bool CanPlaceViaAt(oSignal* signal, tPoint& point);
  // Every route end where the obstacle model allows it; the cursor says so.
  void CheckRouteEnds();
  // Snaps the point onto prerouted copper of the signal within the snap length, else
  // onto the grid; true when copper was found. The snap indicator follows unless told
  // not to.
  bool SnapToSignal(oSignal* signal, tPoint& point, uint32_t modifiers, bool showIndicator = true);
  void ShowFailIndicator(tPoint center, tPoint towardPoint);
  void HideFailIndicator();
  void ShowSnapIndicator(tPoint center);
  void HideSnapIndicator();
  // The current wire width and via drill at a route start: from a wire ending at the
  // point with Shift, else the net class when asked for, then at least the class's
  // minimums when obstacles count.
  void ApplyAutoWidthAndDrill(oSignal* signal, tPoint point, uint32_t modifiers);
  // The net class's minimum width and drill, when obstacles count.
  void ApplyClassMinimums(oSignal* signal);
  // A mouse move at the canvas's cursor point, so that a change shows at once.
  void ReplayMouseMove();

  // ---- Live route placement and route end
  void RollBackLiveStep();
  void AimHockeyStick(tPoint target, tRouteData& route, bool useFlip, bool flip, int32_t routeRadius,
                      const oAny* anchorObj);
  bool PlaceLiveStep();
  bool PlaceSegments(tRouteData& route, std::vector<oWire*>& wires, uint8_t layer, tPoint endPoint);
  void RestoreLastGoodRoutes(tPoint mousePoint);
  // Whether the route's last good placement ends nearer the point than the route's
  // open end does.
  bool LeadsToward(const tRouteData& route, tPoint point) const;
  void UpdateAirwire(tRouteData& route, tPoint endPoint);
  // Every wire of each route chain but the anchor object shows as pending.
  void MarkPendingRoutes();
  // The chain's wires no longer show as pending.
  void ClearPendingRoute(tRouteData& route);
  void ReleaseStartObjects();
  // The completion by the quick-route engine continues the live step, whose hockey
  // sticks become part of it; without one it is a step of its own, so that UNDO leaves
  // the last click's segments.
  void BeginCompletionStep();
  // Closes that step and ends the routes with what was placed; a beep when the
  // completion failed.
  void EndCompletion(bool completed);

  // ---- State, for the derived commands and for tests
  const std::vector<tRouteData>& GetRoutes() const { return theRoutes; }
  uint8_t GetRouteLayer() const { return routeLayer; }
  uint8_t GetNextLayer() const { return nextLayer; }
  bool IsLiveStepPending() const { return liveStepPending; }
  bool AreRouteEndsValid() const { return routeEndsValid; }
  const cFailIndicator* GetFailIndicator() const { return failIndicator.get(); }
  const cSnapIndicator* GetSnapIndicator() const { return snapIndicator.get(); }
  const oContainer& GetIndicators() const { return indicators; }
  cObstructionHandler* GetObstructionHandler() const { return obstructionHandler.get(); }

protected:
  bool ratsnestObserverWasEnabled = true;
  std::vector<tRouteData> theRoutes;
  // Remembers the mouse direction sector and the preferred bend side.
  std::unique_ptr<tBendState> hockeyStickBuilder;
  // The layer of the segment under construction.
  uint8_t routeLayer = 0;
  // The layer after the next click; differs from routeLayer while a via is pending.
  uint8_t nextLayer = 0;
  tPoint mousePoint;
  // The signals being routed, the canvas's temporary object.
  oContainer pseudo;
  // The indicators shown, the canvas highlight.
  oContainer indicators;
  // The last move left an undo step that the next attempt rolls back first.
  bool liveStepPending = false;
  std::unique_ptr<cFailIndicator> failIndicator;
  std::unique_ptr<cSnapIndicator> snapIndicator;
  std::unique_ptr<cObstructionHandler> obstructionHandler;
  bool routeEndsValid = true;
  // Where the last placement was cut short before an obstacle; none when it was not.
  std::optional<tPoint> stoppedAt;

private:
  // Showing an indicator: it joins the shown ones (or, shown already, is repainted
  // where it was), its points are set, and the shown ones are highlighted.
  void BeginShowingIndicator(oAny* indicator);
  void EndShowingIndicator();
  void HideIndicator(oAny* indicator);

  // Start got as far as locking the undo log and switching the ratsnest observer off:
  // the destructor undoes only what was done.
  bool frameStarted = false;

  // Whether each open suspension was by a command that takes the canvas, innermost
  // last: the resume needs the flag of its own suspension.
  std::vector<bool> suspensionFlags;
};
