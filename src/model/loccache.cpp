/*
 * Answers whether a segment has a pin or port at a point, using a hash table of positions when a
 * cache is current. The table serves one object at a time: IsFor empties it when another is asked
 * about, and SegmentHasConnectionAt then fills it.
 */
#include "model/loccache.h"

#include "model/o_any.h"

namespace LocationCache {

cLocationCache* current = nullptr;

constexpr int kPads = 17;
constexpr int kUnrouted = 19;

bool IsCopper(int layer)
{
  return layer >= 1 && layer <= 16;
}

} // namespace LocationCache

bool cLocation::IsEqual(const cHashItem& other) const
{
  const auto& o = static_cast<const cLocation&>(other);
  return x == o.x && y == o.y && layer == o.layer;
}

bool cLocation::Matches(const cLocation& o) const
{
  using namespace LocationCache;
  if (x != o.x || y != o.y)
    return false;
  // A pads entry (17) matches layer 5 but not 18. Layers 1 and 16 both match 17 but not each
  // other, so IsEqual has to stay stricter.
  return layer == o.layer || layer == kUnrouted || o.layer == kUnrouted || (layer == kPads && IsCopper(o.layer)) ||
         (o.layer == kPads && IsCopper(layer));
}

cLocationCache::cLocationCache(oAny* object)
{
  if (object && (object->ToBoard() || object->ToSheet()))
    LocationCache::current = this;
}

cLocationCache::~cLocationCache()
{
  LocationCache::current = nullptr;
}

cLocationCache* cLocationCache::Current()
{
  return LocationCache::current;
}

bool cLocationCache::IsFor(const oAny* object)
{
  if (key == object)
    return true;
  table.Clear();
  key = object;
  return false;
}

void cLocationCache::AddLocation(int32_t x, int32_t y, int layer)
{
  auto* location = new cLocation(x, y, layer);
  // The table did not take the new entry if it hands back another pointer, so it is deleted here.
  if (table.Insert(location) != location)
    delete location;
}

bool cLocationCache::HasLocation(int32_t x, int32_t y, int layer) const
{
  const cLocation probe(x, y, layer);
  // GetHash leaves out the layer, so entries that match across layers share the probe's hash.
  return table.FindIf(probe, [&probe](const cHashItem& item) {
    return static_cast<const cLocation&>(item).Matches(probe);
  }) != nullptr;
}

int cLocationCache::Count() const
{
  int count = 0;
  table.ForEach([&count](const cHashItem*) { ++count; });
  return count;
}

bool SegmentHasConnectionAt(const oAny* segment, int32_t x, int32_t y, int layer, int flag,
                            const std::function<std::vector<tPoint>()>& positions)
{
  if (flag)
    return false;
  cLocationCache* cache = cLocationCache::Current();
  // The positions are entered on the nets layer whatever the asking wire's layer, so the
  // cache answers by point alone, as the scan does: a bus wire at a bus port is held too.
  if (cache && cache->IsFor(segment))
    return cache->HasLocation(x, y, kCacheNetsLayer);
  const tPoint wanted(x, y);
  bool found = false;
  for (const tPoint& p : positions()) {
    if (!cache && p == wanted)
      return true;
    // With a cache the loop must not stop at the first match: IsFor has already set the key, and
    // later tests take the table as complete.
    if (cache)
      cache->AddLocation(p.x, p.y, kCacheNetsLayer);
    found = found || p == wanted;
  }
  return found;
}
