// ROUTE: routes one signal at a time, from a picked copper object, a picked airwire or
// a signal named on the command line, one hockey stick toward the mouse at a time.
#pragma once

#include "routing/d_interactiveroute.h"

class cCmdSingleRoute : public cCmdInteractiveRoute
{
  Q_OBJECT
public:
  cCmdSingleRoute();
  // The window deletes a command that another one replaces, or that its closing ends,
  // without finishing it: a route still in progress ends here, while this class's
  // clean-up of the track still exists.
  ~cCmdSingleRoute() override;

  // Offers the routing bend styles, then starts the frame.
  eCommandState Start() override;
  // A signal name: ends the route in progress and starts at that signal's airwire
  // nearest to the cursor.
  eCommandState QuotedParameter(const QString& text) override;
  // "Complete"; every other word goes to the frame.
  eCommandState WordParameter(const QString& text) override;
  // While routing the click of the frame; otherwise a route starts at the object of a
  // signal under the point, or the program beeps.
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;

  void UpdatePrompt() override;
  bool FlipBend() override;
  bool RouteToPoint(tPoint& point, uint32_t modifiers) override;
  bool ApplyRoute(tRouteData& route, cRoutePath& path, bool allowPush) override;
  // A route whose end lies inside an obstruction (a width too large for where it stands)
  // places no wire that runs into other copper, and every wire from there does: the
  // segment is refused and the status line says why.
  bool ApplyBlockedRoute(tRouteData& route, cRoutePath& path) override;
  // Hands the rest of the route to the external quick-route engine, after a via where
  // the target lies on another layer; the route ends either way, with a beep when the
  // engine could not be given the rest or could not route it.
  void Complete() override;
  void Commit() override;
  void UpdateObstacles() override;
  bool IsRouteEndValid(const tRouteData& route) override;
  // The styles 7 to 9 are cut short before the first obstruction they run into, with a
  // beep when a placement first stops so and a word on the status line.
  bool ApplyUnledRoute(tRouteData& route, std::vector<oWire*>& wires, oVia* via) override;

  void StartSingleRoute(tPoint point, uint32_t modifiers, oAny* object);

  bool GetFlip() const { return flip; }

protected:
  // A via at the route's end toward the layer of the airwire's target, moved where it
  // fits and joined to the end by wires; false when the route has no target or the via
  // cannot be placed.
  bool PrepareCompletion();
  // The point the hockey stick aims at never turns back over the anchor wire, and with
  // Ctrl it lies in one of the eight compass directions from the open end.
  void ConstrainPoint(const tRouteData& route, tPoint& point, uint32_t modifiers);

  // The user's choice of bend side for the hockey stick.
  bool flip = false;
  // The last placement was cut short before an obstacle: the next one that is beeps no
  // more.
  bool stoppedShort = false;
};
