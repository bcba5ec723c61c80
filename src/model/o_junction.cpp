#include "model/o_junction.h"

void oJunction::Exchange(oAny* other)
{
  oJunction* junction = other ? other->ToJunction() : nullptr;
  if (!junction || junction == this)
    return;
  const oJunction saved(*this);
  *this = *junction;
  *junction = saved;
}
