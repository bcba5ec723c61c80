// FANOUT: breaks out the pins of surface-mount devices through the quick-route engine,
// for a device or a signal picked by a click or named by a word. The drawing's fanout
// mode chooses what a click means; its third mode hands over to AUTO's BGA autorouter.
#pragma once

#include "commands/commands.h"
#include "geometry/primitiv.h"

#include <QString>

#include <memory>

class iRouter;
class oAny;
class oElement;
class oSignal;
class oWire;

class cCmdFanout : public cCommand
{
public:
  cCmdFanout();
  ~cCmdFanout() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  void Suspend(bool takesCanvas) override;
  void Resume() override;
  void LayerChanged() override;

  // The fanout mode of the next click only (0 device, 1 signal), chosen by the text of
  // an entry of the object context menu; -1 when unset. It outlives the command.
  static int fanoutModeOverride;
  // The entry's translated text: "Fanout Device" 0, "Fanout Signal" 1, any other -1.
  static void SetFanoutModeFromMenu(const QString& text);

  void UpdateFanoutPrompt();
  // What a click in signal mode fans out: where a route would start, without a filter,
  // and with an airwire reach that does not need the airwire layer shown.
  oAny* PickFanoutSignalObject(tPoint point);
  oWire* FindNearestAirwireInReach(tPoint point);
  // The device named on the line, else the signal; both are forgotten afterwards.
  void FanoutNamed();

  iRouter* GetRouter() const { return router.get(); }
  oElement* GetNamedElement() const { return namedElement; }
  oSignal* GetNamedSignal() const { return namedSignal; }

private:
  int FanoutMode() const;
  void SetFanoutMode(int mode);
  void FanoutElement(oElement* element);
  void FanoutSignal(oSignal* signal);

  std::unique_ptr<iRouter> router;
  oElement* namedElement = nullptr;
  oSignal* namedSignal = nullptr;
};
