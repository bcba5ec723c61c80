#include "model/o_instan.h"

#include "model/o_device.h"
#include "model/o_part.h"

void oInstance::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

void oInstance::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToInstance() : nullptr);
}

QString oInstance::GetName() const
{
  if (!m_gate || !m_part)
    return QString("");
  const oDeviceSet* set = m_gate->Parent() ? m_gate->Parent()->ToDeviceSet() : nullptr;
  if (set && set->GetGates().Count() > 1)
    return m_part->GetName() + m_gate->GetName();
  return m_part->GetName();
}
