#include "output/plotting.h"

cLayerSet GetLayerSpanSet(uint8_t span)
{
  cLayerSet layers;
  layers.InsertRange((span & 0x0F) + 1, (span >> 4) + 1);
  return layers;
}
