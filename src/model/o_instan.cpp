#include "model/o_instan.h"

void oInstance::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

void oInstance::Exchange(oAny* other)
{
  oInstance* instance = other ? other->ToInstance() : nullptr;
  if (!instance || instance == this)
    return;
  const oInstance saved(*this);
  *this = *instance;
  *instance = saved;
}
