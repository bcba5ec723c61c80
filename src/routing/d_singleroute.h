// ROUTE: route Airwire.
#pragma once

#include "routing/d_interactiveroute.h"

class cCmdSingleRoute : public cCmdInteractiveRoute
{
  Q_OBJECT
public:
  cCmdSingleRoute();

  eCommandState Start() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;

  void UpdatePrompt() override;
  bool FlipBend() override;
  bool RouteToPoint(tPoint& point, uint32_t modifiers) override;
  bool ApplyRoute(tRouteData& route, cRoutePath& path, bool allowPush) override;
  void Complete() override;
  void Commit() override;
  void UpdateObstacles() override;
  bool IsRouteEndValid(const tRouteData& route) override;

  void StartSingleRoute(tPoint point, uint32_t modifiers, oAny* object);

  bool GetFlip() const { return flip; }

protected:
  // The user's choice of bend side for the hockey stick.
  bool flip = false;
};
