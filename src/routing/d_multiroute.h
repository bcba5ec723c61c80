// ROUTEMULTI: routes the airwires of several signals at once as a bundle of parallel
// tracks. Lines drawn across pads, vias or wires pick the starts; releasing the right
// button begins routing. One route, the lead, follows the mouse; every other route
// follows its neighbour at the pitch that the route widths and the spacing give.
#pragma once

#include "geometry/primitiv.h"
#include "routing/d_interactiveroute.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class cRoutePath;
class cSelectLine;
struct cDesignRuleParameters;
class oContainer;
class oWire;

class cCmdMultiRoute : public cCmdInteractiveRoute
{
  Q_OBJECT
public:
  cCmdMultiRoute();
  // Clears the hold marks from every wire of the board, then the selection.
  ~cCmdMultiRoute() override;

  // ---- Operations the pair route changes, in slot order
  virtual int32_t GetInitialSpacing();
  virtual void SetMinSpacing();
  virtual void DecSpacing();
  virtual void IncSpacing();
  // 0 perpendicular, 1 angle right, 2 angle left, 3 stagger.
  virtual int GetViaPattern();
  // The bend of a route inside the anchors zone; firstHalf tells on which side of the
  // bundle's middle the route lies.
  virtual bool GetZoneBend(bool firstHalf);

  // ---- Overrides of the command and of the frame
  eCommandState Start() override;
  // A name is accepted and ignored.
  eCommandState QuotedParameter(const QString& text) override;
  // "decspacing", "incspacing", "minspacing" and "complete"; any other word goes to
  // the frame.
  eCommandState WordParameter(const QString& text) override;
  // While routing the click of the frame; otherwise a selection line begins or ends.
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  // A typed point with the right-click mark is the right button's release.
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  // The release does the right button's work: the press does nothing, else a right
  // click while routing would change the bend twice.
  bool RawRightPress(tPoint point, uint32_t modifiers) override;
  // While routing the frame's bend change; otherwise routing begins.
  bool RawRightRelease(tPoint point, uint32_t modifiers) override;
  // Escape drops the selection.
  void CancelObjectChoice() override;
  // A selection line is being drawn.
  bool IsChoosingObject() override;
  void UpdatePrompt() override;
  // The bundle keeps its loops: removing one route's would break the parallel shape.
  void RemoveLoops(tRouteData& route, cRoutePath& path) override;
  // One bundle step toward the point; see the step's own file.
  bool RouteToPoint(tPoint& point, uint32_t modifiers) override;
  // Push in walk-around and push modes, then the gloss at the bundle clearance.
  bool ApplyRoute(tRouteData& route, cRoutePath& path, bool allowPush) override;
  // Every route's airwire to the quick-route engine in one run; the routing ends
  // either way, with a beep when the run failed.
  void Complete() override;
  void Commit() override;
  // In walk-around mode the wires of the other signals are held in place.
  void UpdateObstacles() override;
  // The last click of the route is clear of other copper at the route's width.
  bool IsRouteEndValid(const tRouteData& route) override;
  // The frame's end of the routes, then the selection is reset.
  void EndRoute() override;

  // ---- Selection and start of routing
  void BeginSelectionLine(tPoint point);
  void FinishSelectionLine();
  // The right button released while not routing: routes from the selected objects.
  void BeginRouting();
  // Duplicates are dropped first, then the signals must differ.
  bool ValidateRoutes();
  // Drops the selection line, the canvas's tracked object and the selected objects.
  void ResetSelection();

  // ---- Spacing
  // The largest class clearance of the rule over all pairs of routes; -1 without a
  // pair.
  int32_t GetLargestPairClearance(int cDesignRuleParameters::*rule) const;
  // The largest class clearance of wire to wire over all pairs of routes; -1 without a
  // pair.
  int32_t GetMinSpacing() const;
  // The board outline's larger side (127 mm without an outline) over the number of
  // routes.
  int32_t GetMaxSpacing() const;

  // ---- Completion when the mouse touches a route's target
  // True when the move was taken over: the engine routed the airwires in batches.
  bool QuickRouteOnTarget(tPoint point);

  // ---- The bundle step
  // The anchor line from the routes' end points; theRoutes is sorted along it.
  bool ComputeAnchorLine();
  // A stub for every route that still starts at a rectangular SMD; the anchor line is
  // computed again when the first and the last route got one.
  void CreateStubWires(tPoint point);
  // A stub out of a rectangular SMD at a multiple of 45 degrees, or null.
  oWire* CreateStubWire(tRouteData& route, tPoint point);
  // Keeps the point on the forward side of the anchor line.
  void ConstrainMousePoint(tPoint& point);
  // The wire that fixes the forward side, or null.
  const oWire* GetAnchorWire();
  // The forward side is the right side of the anchor line: the step reverses the
  // routes and the anchor line.
  bool IsForwardSideRight(tPoint point);
  // The side (0 left, 1 right, 2 on the line) of the anchor line from which the wire
  // arrives.
  int GetArrivalSide(const oWire* wire) const;
  bool RouteAll(tPoint point);
  bool RouteOne(size_t index, int neighbour, int32_t offset, tDirection direction, tPoint point);
  // Where the route aims; the lead at the point or the zone target, a follower beside
  // its neighbour's end.
  tPoint GetRouteTarget(size_t index, int neighbour, int32_t offset, tDirection direction, tPoint point);
  // The lead's target inside the anchors zone.
  tPoint GetZoneTarget(tPoint point);
  tDirection GetLeadDirection(size_t lead, tPoint point);
  // 0, or the last route when the point lies beyond the anchors.
  size_t LeadIndex(tPoint point) const;
  static tPoint OffsetPoint(tPoint point, tDirection direction, int32_t distance);

  // ---- Distances of the bundle
  // The distance of the end points of routes 0 and 1, truncated and rounded down to
  // even.
  int32_t GetEndDistance01();
  int32_t GetCurrentGap();
  int32_t GetPitch();
  // The largest via diameter over the span of the pending layer change.
  int32_t GetPendingViaDiameter();
  // The largest via clearance (via to via, wire to via) over all pairs of routes.
  int32_t GetViaClearance();
  int32_t GetViaPitch();
  int32_t GetHalfPitch();
  int32_t GetFollowerOffset();
  bool IsGapTooLarge();
  bool IsGapTooSmall();
  // The current gap when it is too small, else the spacing.
  int32_t GetBundleClearance();
  // The board's wire-to-wire rule takes the bundle clearance; answers the old value
  // for RestoreWireWireClearance.
  int32_t ApplyBundleClearance();
  void RestoreWireWireClearance(int32_t oldValue);
  bool IsLayerChangePending() const;

  // ---- Position relative to the anchor line
  bool IsPointWithinAnchorsZone(tPoint point) const;
  bool IsPointBeyondAnchors(tPoint point) const;

  // ---- Via patterns and arcs
  // The followers' direction of a pending via's pattern for the lead's direction;
  // staggerSign is set for the stagger pattern and 0 otherwise.
  tDirection GetViaPatternDirection(tDirection leadDirection, bool leadIsFirst, int& staggerSign);
  // After each route: the stagger pattern turns the direction and negates the sign.
  void ApplyStagger(tDirection& direction, int& staggerSign);
  // With bend style 7 and the gap too large: the follower's hockey stick copies the
  // lead's first arc.
  void CopyLeadArc(tRouteData& route, size_t lead, tPoint target);

  // ---- Repairs and the lead's push
  // The repairs of one step in order: (route, neighbour) pairs. Outside the anchors zone
  // from the lead outwards; inside it from both ends inwards, the middle route of an odd
  // bundle left as it is.
  static std::vector<std::pair<size_t, size_t>> GetRepairOrder(size_t routes, bool inZone, bool leadIsFirst);
  bool ResolveNeighbourConflict(size_t index, size_t neighbour);
  bool TryPushLead(size_t lead);

  // ---- State, for the derived command and for tests
  int32_t GetSpacing() const { return spacing; }
  void SetSpacing(int32_t value) { spacing = value; }
  tPoint GetAnchorStart() const { return anchorStart; }
  tPoint GetAnchorEnd() const { return anchorEnd; }
  void SetAnchorLine(tPoint start, tPoint end)
  {
    anchorStart = start;
    anchorEnd = end;
  }
  const cSelectLine* GetSelectionTool() const { return selectionTool; }
  const oContainer* GetSelectedObjects() const { return selectedObjects; }
  std::vector<tRouteData>& GetRoutesForUpdate() { return theRoutes; }

  // A user text of the command, translated in the command's own context whichever of
  // its files asks.
  static QString TranslateText(const char* text);

protected:
  // The line being drawn; null between lines and while routing.
  cSelectLine* selectionTool = nullptr;
  // The gap between the copper edges of two adjacent routes.
  int32_t spacing = 0;
  tPoint anchorStart;
  tPoint anchorEnd;
  // The objects the lines picked, in the order picked (not owned by the container).
  oContainer* selectedObjects = nullptr;
};
