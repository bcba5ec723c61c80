#include "model/o_gate.h"

#include "model/o_symbol.h"
#include "model/parsexml.h"

bool oGate::Equals(const oAny* other) const
{
  const oGate* gate = other ? other->ToGate() : nullptr;
  return gate && gate->m_name == m_name && gate->m_x == m_x && gate->m_y == m_y &&
         (gate->m_symbol == m_symbol || (gate->m_symbol && m_symbol && m_symbol->Equals(gate->m_symbol)));
}

void oGate::Exchange(oAny* other)
{
  oGate* gate = other ? other->ToGate() : nullptr;
  if (!gate || gate == this)
    return;
  const oGate saved(*this);
  *this = *gate;
  *gate = saved;
}

void oGate::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<gate" << XmlStringAttribute("name", m_name)
         << XmlStringAttribute("symbol", m_symbol ? m_symbol->GetName() : QString("")) << m2s("x", m_x)
         << m2s("y", m_y) << "/>\n";
}
