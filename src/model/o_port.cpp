#include "model/o_port.h"

void oPort::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToPort() : nullptr);
}
