#include "model/o_modinst.h"

void oModInst::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

void oModInst::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToModInst() : nullptr);
}

bool oModInst::HitTestPorts(tPoint point)
{
  Q_UNUSED(point);
  return false;
}
