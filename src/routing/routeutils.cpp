/*
 * Answers whether a wire's end is open by collecting the objects of its signal at the point and
 * looking for one other than the wire.
 */
#include "routing/routeutils.h"

#include "checks/connectivitygraph.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <vector>

bool IsOpenWireEnd(const oWire* wire, int32_t x, int32_t y)
{
  const oSignal* signal = wire && wire->Parent() ? wire->Parent()->ToSignal() : nullptr;
  if (!signal)
    return true;
  std::vector<oAny*> objects;
  signal->GetConnectivityGraph().CollectObjectsAt(x, y, wire->layer, objects);
  for (const oAny* object : objects)
    if (object != wire)
      return false;
  return true;
}
