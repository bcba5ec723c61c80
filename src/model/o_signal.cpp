#include "model/o_signal.h"

#include "model/o_wire.h"

bool oSignal::HasAirwireEndAt(int32_t x, int32_t y) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oWire* wire = child->ToWire();
    if (wire && wire->IsAirWire() && wire->GetEndAt(x, y) >= 0)
      return true;
  }
  return false;
}

int oSignal::WireChanged(oWire* wire)
{
  // The connectivity graph of the signal is not built here yet.
  Q_UNUSED(wire);
  return 0;
}
