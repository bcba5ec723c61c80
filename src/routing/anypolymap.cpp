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

size_t oAnyPolyMap::SlotOf(const tKey& key) const
{
  // The hash's low bits hang on the distance and kind alone, which most keys share:
  // the table, which takes the low bits, mixes it once more.
  uint64_t mixed = tKeyHash()(key);
  mixed ^= mixed >> 33;
  mixed *= 0xFF51AFD7ED558CCDull;
  mixed ^= mixed >> 33;
  const size_t mask = m_slots.size() - 1;
  size_t slot = size_t(mixed) & mask;
  while (m_slots[slot].polygon && !(m_slots[slot].key == key))
    slot = (slot + 1) & mask;
  return slot;
}

void oAnyPolyMap::Grow()
{
  std::vector<tSlot> old(m_slots.empty() ? 1024 : m_slots.size() * 2);
  old.swap(m_slots);
  for (tSlot& entry : old)
    if (entry.polygon)
      m_slots[SlotOf(entry.key)] = std::move(entry);
}

std::shared_ptr<cObstructionPolygon> oAnyPolyMap::Find(const oAny* object, uint8_t layer, int32_t kind,
                                                       int32_t distance) const
{
  if (!object || m_slots.empty())
    return nullptr;
  return m_slots[SlotOf(tKey{uint32_t(object->GetSerial()), layer, kind, distance})].polygon;
}

void oAnyPolyMap::Add(const oAny* object, const std::shared_ptr<cObstructionPolygon>& polygon)
{
  if (!object || !polygon)
    return;
  const uint32_t serial = uint32_t(object->GetSerial());
  m_entries.push_back(polygon);
  if (2 * (m_used + 1) > m_slots.size())
    Grow();
  // A later polygon under the same key is kept but never found: the first one answers.
  const tKey key{serial, polygon->layer, polygon->mode, polygon->clearance};
  tSlot& slot = m_slots[SlotOf(key)];
  if (slot.polygon)
    return;
  slot.key = key;
  slot.polygon = polygon;
  ++m_used;
}

void oAnyPolyMap::Clear()
{
  m_entries.clear();
  m_slots.clear();
  m_used = 0;
  ++m_clearCount;
}
