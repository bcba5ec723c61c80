#include "model/o_part.h"

void oPart::Exchange(oAny* other)
{
  oPart* part = other ? other->ToPart() : nullptr;
  if (!part || part == this)
    return;
  const oPart saved(*this);
  *this = *part;
  *part = saved;
}
