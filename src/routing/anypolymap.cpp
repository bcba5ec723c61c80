#include "routing/anypolymap.h"

#include "model/o_any.h"
#include "routing/obstructionpolygon.h"

oAnyPolyMap& oAnyPolyMap::Instance()
{
  // Never destroyed: polygons handed out may outlive every static of the program.
  static oAnyPolyMap* map = new oAnyPolyMap();
  return *map;
}

// The four words folded into two by odd multipliers and mixed once: the router asks for
// millions of shapes a second, and a byte at a time cost more than the look-up itself.
size_t oAnyPolyMap::tKeyHash::operator()(const tKey& key) const
{
  uint64_t hash = (uint64_t(key.serial) << 32 | uint32_t(key.distance)) * 0x9E3779B97F4A7C15ull;
  hash ^= (uint64_t(uint32_t(key.layer)) << 32 | uint32_t(key.kind)) * 0xC2B2AE3D27D4EB4Full;
  hash ^= hash >> 29;
  return size_t(hash);
}

std::shared_ptr<cObstructionPolygon> oAnyPolyMap::Find(const oAny* object, uint8_t layer, int32_t kind,
                                                       int32_t distance) const
{
  if (!object)
    return nullptr;
  const auto found = m_first.find(tKey{uint32_t(object->GetSerial()), layer, kind, distance});
  return found != m_first.end() ? found->second : nullptr;
}

void oAnyPolyMap::Add(const oAny* object, const std::shared_ptr<cObstructionPolygon>& polygon)
{
  if (!object || !polygon)
    return;
  const uint32_t serial = uint32_t(object->GetSerial());
  m_entries.push_back(polygon);
  // A later polygon under the same key is kept but never found: the first one answers.
  m_first.emplace(tKey{serial, polygon->layer, polygon->mode, polygon->clearance}, polygon);
}

void oAnyPolyMap::Clear()
{
  m_entries.clear();
  m_first.clear();
}
