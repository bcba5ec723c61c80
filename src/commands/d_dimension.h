// DIMENSION: draw dimensions one after another. The first click snaps to the object
// under it (a wire end, a straight wire or rectangle edge, a circle or hole, an arc, an
// element or instance centre), which also narrows the dimension types that make sense;
// the dimension then follows the cursor until the clicks it still needs are given.
#pragma once

#include "commands/commands.h"
#include "geometry/primitiv.h"
#include "model/layerset.h"

#include <memory>

class oAny;
class oDimension;

class cCmdDimension : public cCommand
{
public:
  cCmdDimension();
  ~cCmdDimension() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void LayerChanged() override;
  void Reset(bool first, bool discard) override;
  void SnapHookAttached(int32_t rawX, int32_t rawY, int32_t snappedX, int32_t snappedY, uint32_t modifiers) override;

  // The DIMENSION command that is placing a dimension, or null: the dimension asks it
  // for the two values below when the cursor moves.
  static const cCmdDimension* Placing() { return placing; }

  // The arc, circle or hole whose radius or diameter the dimension shows, or null.
  oAny* snapTarget = nullptr;
  // Whether the dimension needs another click before it can be placed; meanwhile its
  // second point follows the cursor.
  bool secondPointFollows = false;

  // The dimension being drawn, or null.
  oDimension* GetDimension() const { return m_dimension.get(); }
  // The dimension types that make sense for the object of the first click; empty for
  // all of them.
  const cLayerSet& GetAllowedTypes() const { return m_allowedTypes; }

private:
  // Takes the drawing parameters into the dimension and, unless it is being placed in
  // the current type already, snaps it to the object of the first click; first is set
  // for the first click, which may switch the current type.
  void ApplyParameters(bool first);
  // The set becomes the allowed one; a current type outside it gives way to the set's
  // first type.
  void ApplyAllowedTypes(const cLayerSet& types);
  // Where a click at the point on the object would snap to: a wire end, a circle or
  // hole centre, a rectangle corner, an element or instance centre.
  static bool FindSnapPoint(const oAny* object, tPoint point, tPoint& snap);
  void DropDimension();

  static const cCmdDimension* placing;

  std::unique_ptr<oDimension> m_dimension;
  int32_t m_firstX = 0;
  int32_t m_firstY = 0;
  oAny* m_picked = nullptr;
  cLayerSet m_allowedTypes;
};
