/*
 * Swaps a transformed duplicate into the caller's pointer for one scope; the member place is set
 * only after a swap, which tells the destructor whether to undo one.
 */
#include "output/transformedcopyguard.h"

#include "model/o_any.h"

cTransformedCopyGuard::cTransformedCopyGuard(oAny** place, const cTransformation& transformation)
    : source(place ? *place : nullptr)
{
  if (!source)
    return;
  duplicate = source->TransformedCopy(&transformation);
  if (!duplicate)
    return;
  this->place = place;
  *place = duplicate;
}

cTransformedCopyGuard::~cTransformedCopyGuard()
{
  if (!place)
    return;
  delete duplicate;
  *place = source;
}
