#include "model/o_wire.h"

#include <utility>

namespace WireKinds {
constexpr int UnroutedLayer = 19;
constexpr int NetsLayer = 91;
constexpr int BussesLayer = 92;
} // namespace WireKinds

void oWire::Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, int aLayer, int aStyle)
{
  x1 = ax1;
  y1 = ay1;
  x2 = ax2;
  y2 = ay2;
  width = aWidth;
  layer = aLayer;
  style = aStyle;
  curve = 0;
  cap = 1;
}

bool oWire::IsAirWire() const
{
  return layer == WireKinds::UnroutedLayer && Parent() && Parent()->ToSignal();
}

bool oWire::IsBusWire() const
{
  const oAny* owner = Parent();
  return layer == WireKinds::BussesLayer && owner && owner->ToSegment() && owner->Parent() &&
         owner->Parent()->ToBus();
}

bool oWire::IsNetWire() const
{
  const oAny* owner = Parent();
  return layer == WireKinds::NetsLayer && owner && owner->ToSegment() && owner->Parent() &&
         owner->Parent()->ToNet();
}

bool oWire::IsPolygonEdge() const
{
  return Parent() && Parent()->ToPolygon();
}

void oWire::Exchange(oAny* other)
{
  oWire* wire = other->ToWire();
  if (!wire)
    return;
  std::swap(x1, wire->x1);
  std::swap(y1, wire->y1);
  std::swap(x2, wire->x2);
  std::swap(y2, wire->y2);
  std::swap(width, wire->width);
  std::swap(layer, wire->layer);
  std::swap(curve, wire->curve);
  std::swap(cap, wire->cap);
  std::swap(style, wire->style);
}
