#include "model/o_junction.h"

void oJunction::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToJunction() : nullptr);
}
