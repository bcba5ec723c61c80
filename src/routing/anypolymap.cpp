#include "routing/anypolymap.h"

#include "model/o_any.h"
#include "routing/obstructionpolygon.h"

oAnyPolyMap& oAnyPolyMap::Instance()
{
  // Never destroyed: polygons handed out may outlive every static of the program.
  static oAnyPolyMap* map = new oAnyPolyMap();
  return *map;
}

// FNV-1a over the key's sixteen bytes.
size_t oAnyPolyMap::tKeyHash::operator()(const tKey& key) const
{
  uint64_t hash = 14695981039346656037ull;
  for (const uint32_t word : {key.serial, uint32_t(key.layer), uint32_t(key.kind), uint32_t(key.distance)})
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (word >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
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
