// The drawing's output device for the time of a scope: the one in use before comes
// back at its end, however the scope is left.
#pragma once

#include "model/o_drawin.h"

class AnyPlotDevice;

class cOutputDeviceScope {
public:
  cOutputDeviceScope(oDrawing& drawing, AnyPlotDevice* device) : drawing(drawing), previous(drawing.GetOutputDevice())
  {
    drawing.SetOutputDevice(device);
  }
  ~cOutputDeviceScope() { drawing.SetOutputDevice(previous); }
  cOutputDeviceScope(const cOutputDeviceScope&) = delete;
  cOutputDeviceScope& operator=(const cOutputDeviceScope&) = delete;

private:
  oDrawing& drawing;
  AnyPlotDevice* previous;
};
