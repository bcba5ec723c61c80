/*
 * Gathers objects near a point into a multimap ordered by distance and steps a cursor round it.
 * Run resets the state and hands the list to the root's CollectHits; each Add may lower the
 * minimum that BoxHit reads, so the search square shrinks towards the capture distance as hits
 * arrive.
 */
#include "model/picklist.h"

#include "model/o_any.h"

#include <algorithm>
#include <set>

bool cPickList::Run(int32_t ax, int32_t ay, oAny* root, const uint8_t* aLayerTable, uint32_t aFilter, int aKind,
                    int32_t aNear, int32_t aLimit)
{
  candidates.clear();
  x = ax;
  y = ay;
  near = aNear;
  limit = aLimit;
  layerTable = aLayerTable;
  filter = aFilter;
  kind = aKind;
  minimum = kNoPickMinimum;
  if (root)
    root->CollectHits(x, y, *this);
  DropCoveredDuplicates();
  // Set only now, because dropping duplicates may erase the element the cursor would point to.
  cursor = candidates.begin();
  return !candidates.empty();
}

bool cPickList::Accepts(oAny* object) const
{
  // A filter of option bits alone leaves 0 here, which lets every kind through.
  const uint32_t kinds = filter & ~uint32_t(pickOptionBits);
  if (kinds != 0 && (object->GetPickMask() & kinds) == 0)
    return false;
  return object->GetPropertyOwner(kind, true) != nullptr && object->IsVisible(layerTable);
}

void cPickList::Add(oAny* object, int32_t distance)
{
  if (distance > limit)
    return;
  // Nothing within the capture distance yet, and this one is nearer than every
  // far candidate: they all go.
  if (minimum > near && distance < minimum)
    candidates.clear();
  // With near 10 and limit 100, distances 50, 30, 8, 5, 40 leave 5 and 8: 30 replaces 50, 8
  // replaces 30, and 40 fails here.
  if (distance > near && distance >= minimum)
    return;
  // Among equal distances the object added last comes first.
  candidates.insert(candidates.lower_bound(distance), {distance, object});
  minimum = std::min(minimum, distance);
}

bool cPickList::BoxHit(const oAny* object) const
{
  // 64 bits, since the starting minimum of 1280000000 plus a coordinate can pass the int32_t
  // range.
  const int64_t r = near < minimum ? minimum : near;
  const cBox box = object->GetBoundingBox();
  return !(box.left > x + r || box.right < x - r || box.bottom > y + r || box.top < y - r);
}

void cPickList::Next()
{
  if (candidates.size() < 2)
    return;
  if (++cursor == candidates.end())
    cursor = candidates.begin();
}

void cPickList::Clear()
{
  candidates.clear();
  cursor = candidates.end();
}

std::vector<oAny*> cPickList::GetObjects() const
{
  std::vector<oAny*> objects;
  for (const auto& candidate : candidates)
    objects.push_back(candidate.second);
  return objects;
}

void cPickList::DropCoveredDuplicates()
{
  if (!(filter & pickDropDuplicates))
    return;
  const bool onlyConnected = filter & pickOnlyConnected;
  std::set<const void*> marked;
  for (auto e = candidates.begin(); e != candidates.end(); ++e) {
    const oAny* owner = e->second->Parent();
    for (auto other = std::next(e); other != candidates.end() && other->second->Parent() == owner;) {
      if (!onlyConnected) {
        other = candidates.erase(other);
        continue;
      }
      if (!e->second->IsConnectedTo(other->second))
        break;
      // Marked, not erased, so that it still takes its turn as e: if a connects to b and b to c, c
      // goes too.
      marked.insert(&*other);
      ++other;
    }
  }
  for (auto e = candidates.begin(); e != candidates.end();)
    e = marked.count(&*e) ? candidates.erase(e) : std::next(e);
}

int32_t ScalePickDistance(int32_t distance, int32_t reference)
{
  const int64_t r = reference ? reference : 812800;
  const int64_t d = distance;
  if (d >= r)
    return distance;
  // With reference 100, 40 gives 20 and 80 gives 64; the branches meet at 50, giving 25.
  if (2 * d < r)
    return int32_t((d + 1) / 2);
  return int32_t(double(d) * double(d) / double(r));
}
