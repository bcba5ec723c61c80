#include "model/o_signal.h"

#include "checks/connectivitygraph.h"
#include "model/o_wire.h"

namespace SignalGraphDetail {
// Set while a signal makes a copy that gets children of its own: the duplicate made
// for it must not share the source's graph, or the copied children would enter it.
bool nextCopyGetsOwnGraph = false;

class cOwnGraphScope
{
public:
  cOwnGraphScope() { nextCopyGetsOwnGraph = true; }
  ~cOwnGraphScope() { nextCopyGetsOwnGraph = false; }
  cOwnGraphScope(const cOwnGraphScope&) = delete;
  cOwnGraphScope& operator=(const cOwnGraphScope&) = delete;
};
} // namespace SignalGraphDetail

oSignal::oSignal(oAny* owner) : oBounded(owner), m_graph(std::make_shared<cConnectivityGraph>()) {}

oSignal::~oSignal() = default;

oAny* oSignal::Duplicate() const
{
  oSignal* copy = new oSignal(*this);
  if (SignalGraphDetail::nextCopyGetsOwnGraph) {
    SignalGraphDetail::nextCopyGetsOwnGraph = false;
    copy->m_graph = std::make_shared<cConnectivityGraph>();
  }
  return copy;
}

oAny* oSignal::DuplicateTree() const
{
  SignalGraphDetail::cOwnGraphScope scope;
  return oStructured::DuplicateTree();
}

oAny* oSignal::CopyTo(const cTransformation& transformation) const
{
  SignalGraphDetail::cOwnGraphScope scope;
  return oStructured::CopyTo(transformation);
}

void oSignal::Insert(oAny* object, oAny* before)
{
  m_graph->AddObject(object);
  oBounded::Insert(object, before);
}

oAny* oSignal::Take(oAny* object)
{
  m_graph->RemoveObject(object);
  return oBounded::Take(object);
}

void oSignal::AddToGraph(const oAny* object)
{
  m_graph->AddObject(object);
}

bool oSignal::RemoveFromGraph(const oAny* object)
{
  return m_graph->RemoveObject(object);
}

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
  return m_graph->ObjectChanged(wire) ? 1 : 0;
}
