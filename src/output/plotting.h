// Legacy plot runs of the CAM processor.
#pragma once

#include "model/layerset.h"

#include <cstdint>

// The layers of a span packed in one byte: from (low four bits + 1) to (high four
// bits + 1); 0xF0 gives layers 1 to 16.
cLayerSet GetLayerSpanSet(uint8_t span);
