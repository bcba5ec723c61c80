#include "model/o_pinref.h"

#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_port.h"

namespace PinRefs {

// The point of a pin or port placed by its instance; (0, 0) without one of them.
void PlacedPoint(const oAny* placed, const oAny* item, int32_t& x, int32_t& y)
{
  x = y = 0;
  if (!placed || !item)
    return;
  item->GetCenter(x, y);
  cTransformation transformation;
  placed->GetTransformation(transformation);
  transformation.TransformPoint(x, y);
}

// Both null, or both there and equal.
bool SameObject(const oAny* a, const oAny* b)
{
  if (!a || !b)
    return a == b;
  return a == b || a->Equals(b);
}

} // namespace PinRefs

void oPinRef::GetCenter(int32_t& x, int32_t& y) const
{
  PinRefs::PlacedPoint(m_instance, m_pin, x, y);
}

bool oPinRef::Equals(const oAny* other) const
{
  const oPinRef* reference = other ? other->ToPinRef() : nullptr;
  return reference && PinRefs::SameObject(m_instance, reference->m_instance) &&
         PinRefs::SameObject(m_pin, reference->m_pin);
}

void oPinRef::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToPinRef() : nullptr);
}

void oPortRef::GetCenter(int32_t& x, int32_t& y) const
{
  PinRefs::PlacedPoint(m_modInst, m_port, x, y);
}

bool oPortRef::Equals(const oAny* other) const
{
  const oPortRef* reference = other ? other->ToPortRef() : nullptr;
  return reference && PinRefs::SameObject(m_modInst, reference->m_modInst) &&
         PinRefs::SameObject(m_port, reference->m_port);
}

void oPortRef::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToPortRef() : nullptr);
}
