#include "routing/anypolymap.h"

#include "model/o_any.h"
#include "routing/obstructionpolygon.h"

size_t oAnyPolyMap::tSerialHash::operator()(uint32_t serial) const
{
  uint64_t hash = 14695981039346656037ull;
  for (int shift = 0; shift < 32; shift += 8) {
    hash ^= (serial >> shift) & 0xFF;
    hash *= 1099511628211ull;
  }
  return size_t(hash);
}

oAnyPolyMap& oAnyPolyMap::Instance()
{
  // Never destroyed: polygons handed out may outlive every static of the program.
  static oAnyPolyMap* map = new oAnyPolyMap();
  return *map;
}

std::shared_ptr<cObstructionPolygon> oAnyPolyMap::Find(const oAny* object, uint8_t layer, int32_t kind,
                                                       int32_t distance) const
{
  if (!object)
    return nullptr;
  const tEntry* first = nullptr;
  const auto range = m_entries.equal_range(uint32_t(object->GetSerial()));
  for (auto it = range.first; it != range.second; ++it) {
    const cObstructionPolygon& polygon = *it->second.polygon;
    if (polygon.clearance == distance && polygon.layer == layer && polygon.mode == kind &&
        (!first || it->second.order < first->order))
      first = &it->second;
  }
  return first ? first->polygon : nullptr;
}

void oAnyPolyMap::Add(const oAny* object, const std::shared_ptr<cObstructionPolygon>& polygon)
{
  if (object && polygon)
    m_entries.emplace(uint32_t(object->GetSerial()), tEntry{m_nextOrder++, polygon});
}

void oAnyPolyMap::Clear()
{
  m_entries.clear();
}
