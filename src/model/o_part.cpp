#include "model/o_part.h"

void oPart::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToPart() : nullptr);
}
