#include "model/o_modinst.h"

void oModInst::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

void oModInst::Exchange(oAny* other)
{
  oModInst* instance = other ? other->ToModInst() : nullptr;
  if (!instance || instance == this)
    return;
  const oModInst saved(*this);
  *this = *instance;
  *instance = saved;
}
