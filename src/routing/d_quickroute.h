// The quick-route commands: the user picks what to route and the external engine lays
// the copper; the engine's merge opens the undo steps.
#pragma once

#include "routing/d_routebase.h"

class iRouter;
class oAny;

// Works in a board only and keeps the current layer and the command's layers as they
// are: the engine chooses its own layers. The one router lives as long as the command,
// so the engine keeps the exported design between jobs until the board may have changed.
class cCmdQuickRoute : public cCmdRouteBase
{
  Q_OBJECT
public:
  cCmdQuickRoute();
  ~cCmdQuickRoute() override;

  eCommandState Start() override;
  // A word that begins like a number sets the current wire width (a bad one shows the
  // width's message); any other word is ignored.
  eCommandState WordParameter(const QString& text) override;
  // The display keeps the route look around nested commands; a resumed command tells
  // the engine that the board may have changed meanwhile.
  void Suspend(bool takesCanvas) override;
  void Resume() override;
  void LayerChanged() override;

  iRouter* GetRouter() const { return router; }

protected:
  // The object of a signal under the point, as a route start is found, or null.
  oAny* PickSignalObject(tPoint point);
  // "Quick Route " joins the command's two translated pieces untranslated.
  void SetQuickRoutePrompt(const QString& lead, const QString& tail);

  iRouter* router = nullptr;
};
