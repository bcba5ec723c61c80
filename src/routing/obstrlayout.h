// The obstruction model of the current routing layer, as the obstruction handler keeps
// it for an interactive route: one layer at a time, replaced whenever the routed
// signal, the layer or the width changes.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <memory>

class cObstructionLayer;
class cRoutePath;
class oSignal;

class cObstructionLayout {
public:
  cObstructionLayout();
  virtual ~cObstructionLayout();
  cObstructionLayout(const cObstructionLayout&) = delete;
  cObstructionLayout& operator=(const cObstructionLayout&) = delete;

  // A new layer for the three values, built at once; true.
  bool SetLayer(oSignal* signal, int32_t layer, int32_t width);
  // Bends the path's wires around the obstructions, inside the caller's undo step, and
  // glosses what it rewrote. True when the path is acceptable as it now stands; at once
  // without a layer, and for a path that holds an arc or a via.
  bool WalkAroundPath(cRoutePath& path);
  // False without a layer.
  bool IsPointFree(tPoint point);
  // Whether the path's wires keep clear of every obstruction; true without a layer.
  bool IsPathClear(const cRoutePath& path);

  cObstructionLayer* GetLayer() const { return layer.get(); }

private:
  std::unique_ptr<cObstructionLayer> layer;
};
