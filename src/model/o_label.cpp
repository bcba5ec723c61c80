#include "model/o_label.h"

void oLabel::Exchange(oAny* other)
{
  oLabel* label = other ? other->ToLabel() : nullptr;
  if (!label || label == this)
    return;
  const oLabel saved(*this);
  *this = *label;
  *label = saved;
}
