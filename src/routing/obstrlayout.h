// The obstruction model of the current routing layer, as the obstruction handler keeps
// it for an interactive route: one layer at a time, replaced whenever the routed
// signal, the layer or the width changes.
#pragma once

#include "geometry/primitiv.h"
#include "routing/contourmaker.h"

#include <cstdint>
#include <memory>
#include <optional>

class cObstructionLayer;
class cRoutePath;
class oSignal;

class cObstructionLayout {
public:
  cObstructionLayout();
  virtual ~cObstructionLayout();
  cObstructionLayout(const cObstructionLayout&) = delete;
  cObstructionLayout& operator=(const cObstructionLayout&) = delete;

  // A new layer for the three values, built at once; true. With pushing given, the
  // other signals' wires that the pusher may move obstruct exactly when it is false;
  // otherwise as the drawing's obstacle mode says.
  bool SetLayer(oSignal* signal, int32_t layer, int32_t width, std::optional<bool> pushing = std::nullopt);
  // Builds the layer again, for the same values, when it was built for the other answer
  // to whether the pushable wires are left out: a path handled without a push must go
  // round them.
  void FollowPushing(bool pushing);
  // Bends the path's wires around the obstructions, inside the caller's undo step, and
  // glosses what it rewrote. True when the path is acceptable as it now stands; at once
  // without a layer, and for a path that holds an arc or a via.
  bool WalkAroundPath(cRoutePath& path);
  // False without a layer.
  bool IsPointFree(tPoint point);
  // Whether the path's wires keep clear of every obstruction; true without a layer.
  bool IsPathClear(const cRoutePath& path);
  // How far along the line string its points keep clear of every obstruction: up to
  // where it first enters one, 0 when it starts inside one, its whole length when it
  // enters none or there is no layer.
  double GetClearLength(const tLineString& lineString);

  cObstructionLayer* GetLayer() const { return layer.get(); }

private:
  std::unique_ptr<cObstructionLayer> layer;
};
