#include "model/o_instan.h"

void oInstance::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

void oInstance::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToInstance() : nullptr);
}
