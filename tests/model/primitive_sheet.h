// A drawing whose root box holds the primitives under test, so that they find their
// layers, mirror table and undo; and a pick list filled by one object.
#pragma once

#include "model/o_drawin.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "test_objects.h"

#include <cstdint>
#include <cstdlib>

namespace TestObjects {

// One millimetre in internal units.
constexpr int32_t mm = 320000;

struct tPrimitiveSheet {
  oDrawing drawing;
  tBox* box = new tBox;
  tPrimitiveSheet()
  {
    drawing.InstallRootObject(box);
    // No selection filter: every kind of object can be picked.
    drawing.GetSettings().selectionFilter.reset();
  }
  // Puts a new object of the box into it.
  template <class T>
  T* Add(T* object)
  {
    box->children.InsertBefore(object, nullptr);
    return object;
  }
  template <class T>
  T* Make()
  {
    return Add(new T(box));
  }
};

// Whether two points lie within the tolerance of each other in x and in y (turned and
// fitted points round).
inline bool NearPoint(tPoint a, tPoint b, int32_t tolerance = 1)
{
  return std::abs(int64_t(a.x) - b.x) <= tolerance && std::abs(int64_t(a.y) - b.y) <= tolerance;
}

// The distance the object reports for a pick at the point, or -1 when it reports none.
inline int32_t PickDistance(oAny& object, int32_t x, int32_t y)
{
  cPickList picks;
  picks.Run(x, y, &object, nullptr, 0, pkSelf, 0, kNoPickMinimum);
  for (const auto& entry : picks.GetCandidates())
    if (entry.second == &object)
      return entry.first;
  return -1;
}

} // namespace TestObjects
