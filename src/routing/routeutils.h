// Small questions the routing code asks about the copper of a signal.
#pragma once

#include <cstdint>

class oWire;

// Whether nothing else of the wire's signal meets the point on the wire's layer; a
// wire outside a signal has nothing to meet.
bool IsOpenWireEnd(const oWire* wire, int32_t x, int32_t y);
