#include "model/o_port.h"

void oPort::Exchange(oAny* other)
{
  oPort* port = other ? other->ToPort() : nullptr;
  if (!port || port == this)
    return;
  const oPort saved(*this);
  *this = *port;
  *port = saved;
}
