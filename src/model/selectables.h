// The walk that collects what a selection may take from a board or schematic.
#pragma once

#include "geometry/decomposer.h"
#include "model/layerset.h"

#include <vector>

class oAny;
class oDrawing;

// Collects the objects whose type is among the drawing's selection types; an attribute
// only with a value (and, when asked, only a shown one). Of the collected objects only
// those that hold further selectable objects (as the container tells) are entered;
// texts and devices never are, packages and symbols only in their own editors.
class cSelectableCollector : public cDecomposer
{
public:
  using tEnters = bool (*)(const oAny* object);

  cSelectableCollector(const oAny* container, std::vector<oAny*>& objects, tEnters enters, bool shownAttributesOnly);
  bool Visit(oAny* object, const cTransformation& transformation) override;
  // What objects make for the walk only (an element's origin cross, a frame's lines)
  // is gone after it, so it must not be kept.
  bool IgnoresGeneratedObjects() const override { return true; }

private:
  cLayerSet m_types;
  const oDrawing* m_drawing;
  std::vector<oAny*>& m_objects;
  tEnters m_enters;
  bool m_shownAttributesOnly;
};
