// The one object through which the interactive route commands use the routing engine's
// obstacle handling: it owns the obstruction model of the current routing layer and the
// pusher, and applies the obstacle mode the command passes in to every path it
// proposes: 0 ignore the obstacles, 1 walk around them, 2 walk around and push.
#pragma once

#include "geometry/primitiv.h"
#include "routing/obstrlayout.h"
#include "routing/pusher.h"

#include <cstdint>
#include <optional>

class cDrawWindow;
class cRoutePath;
class oSignal;

class cObstructionHandler {
public:
  // Empties the object polygon map: polygons of an earlier command are not reused.
  cObstructionHandler();
  virtual ~cObstructionHandler();
  cObstructionHandler(const cObstructionHandler&) = delete;
  cObstructionHandler& operator=(const cObstructionHandler&) = delete;

  // A new obstruction layer for the signal, the layer and the width; true. The other
  // signals' wires that the pusher may move obstruct unless the paths are to be handled
  // in mode 2 (the given mode, else the drawing's).
  bool SetRoutingLayer(oSignal* signal, uint8_t layer, int32_t width,
                       std::optional<uint8_t> obstacleMode = std::nullopt);
  // True when the path is acceptable as it now stands: unchanged, rewritten around the
  // obstructions, or with other tracks pushed aside. A via at its end is left out of
  // the walkaround and kept only while the path still ends where it did. A layer built
  // for the other of modes 1 and 2 is built again for this one first: in mode 1 the
  // pushable wires are walked around.
  bool HandlePath(uint8_t obstacleMode, cRoutePath& path);
  // For a route whose end lies inside an obstruction, where no walk can start: true
  // when the path's wires (a via at its end left out) run into no obstruction and,
  // in mode 2, the pusher clears the tracks it can move; the path is never rewritten.
  // The layer follows the mode as for HandlePath.
  bool HandleBlockedPath(uint8_t obstacleMode, cRoutePath& path);
  // The pusher's answer for a non-empty path in modes 1 and 2; true otherwise.
  bool PushPath(uint8_t obstacleMode, cRoutePath& path, bool glossOwn);
  // False when no layer was set.
  bool IsPointFree(tPoint point);

  cObstructionLayout& GetLayout() { return layout; }
  cPusher& GetPusher() { return pusher; }

private:
  cObstructionLayout layout;
  cPusher pusher;
};

// The editor canvas in which the user routes; null when none does. The pointer clears
// itself when the canvas goes.
void SetRoutingWindow(cDrawWindow* window);
cDrawWindow* GetRoutingWindow();
