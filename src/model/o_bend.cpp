#include "model/o_bend.h"

#include "model/o_wire.h"

std::vector<oWire*> oBend::GetWires() const
{
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire())
      wires.push_back(wire);
  return wires;
}

oWire* oBend::First()
{
  cursor = 0;
  return Next();
}

oWire* oBend::Next()
{
  const std::vector<oWire*> wires = GetWires();
  return cursor < int(wires.size()) ? wires[size_t(cursor++)] : nullptr;
}

bool oBend::GetRouteWire(oWire& route) const
{
  const std::vector<oWire*> wires = GetWires();
  if (wires.empty())
    return false;
  route.Set(wires.front()->x1, wires.front()->y1, wires.back()->x2, wires.back()->y2, wires.front()->width,
            wires.front()->layer, 0);
  return true;
}
