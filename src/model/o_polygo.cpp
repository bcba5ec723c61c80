#include "model/o_polygo.h"

#include "model/o_list.h"

bool oPolygon::AreAllEdgesMarked(uint32_t mask) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if ((child->GetFlags() & mask) != mask)
      return false;
  return true;
}
