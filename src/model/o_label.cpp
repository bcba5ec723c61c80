#include "model/o_label.h"

void oLabel::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToLabel() : nullptr);
}
