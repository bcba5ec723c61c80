#include "model/o_module.h"

#include "model/o_port.h"

oPort* oModule::FindPort(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_ports)); oAny* object = it.Current(); it.Next()) {
    oPort* port = object->ToPort();
    if (port && (port->GetName() == name || port->GetMemberNames().contains(name)))
      return port;
  }
  return nullptr;
}

cObjectList* oModule::FindList(const oAny* object)
{
  if (object->ToPort())
    return &m_ports;
  return oSchematicBase::FindList(object);
}

cObjectListList oModule::GetChildLists()
{
  cObjectListList lists = oSchematicBase::GetChildLists();
  lists << &m_ports;
  return lists;
}

void oModule::Exchange(oAny* other)
{
  oModule* module = other ? other->ToModule() : nullptr;
  if (!module || module == this)
    return;
  ExchangeSchematicBase(*module);
  std::swap(m_name, module->m_name);
  m_ports.Swap(module->m_ports);
}
