#include "geometry/locator.h"

#include "kelvoassert.h"
#include "model/o_any.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace LocatorDetail {
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using tPointKey = bg::model::point<int32_t, 2, bg::cs::cartesian>;
using tBoxKey = bg::model::box<tPointKey>;
using tEntry = std::pair<tBoxKey, oAny*>;

tBoxKey ToKey(const cBox& box)
{
  return tBoxKey(tPointKey(box.left, box.bottom), tPointKey(box.right, box.top));
}

// Whether the segment meets the box, its border included. Each half-plane test is an
// exact integer comparison: the segment misses the box only when it lies wholly on one
// side of an edge line or wholly on one side of its own line.
bool SegmentMeetsBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const tBoxKey& box)
{
  const int64_t left = box.min_corner().get<0>(), bottom = box.min_corner().get<1>();
  const int64_t right = box.max_corner().get<0>(), top = box.max_corner().get<1>();
  if (std::max(x1, x2) < left || std::min(x1, x2) > right || std::max(y1, y2) < bottom || std::min(y1, y2) > top)
    return false;
  // The box corners on both sides of the segment's line, or on it, mean a hit.
  const int64_t dx = x2 - x1, dy = y2 - y1;
  bool below = false, above = false;
  const int64_t corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  for (const auto& corner : corners) {
    const int64_t side = dx * (corner[1] - y1) - dy * (corner[0] - x1);
    if (side == 0)
      return true;
    (side < 0 ? below : above) = true;
  }
  return below && above;
}
} // namespace LocatorDetail

struct cLocator::cTree {
  using tRtree = boost::geometry::index::rtree<LocatorDetail::tEntry, boost::geometry::index::quadratic<16, 4>>;
  // Enters what waits before anything looks at the tree. An empty tree is built whole
  // by packing, far faster than box by box and with fuller nodes: a loaded board enters
  // all its objects at once.
  void Flush()
  {
    if (waiting.empty())
      return;
    if (tree.empty())
      tRtree(waiting.begin(), waiting.end()).swap(tree);
    else
      tree.insert(waiting.begin(), waiting.end());
    waiting.clear();
    waiting.shrink_to_fit();
  }

  tRtree tree;
  // Entries not yet in the tree.
  std::vector<LocatorDetail::tEntry> waiting;
  // Objects without extent yet (a new element, a signal without wires): the tree
  // refuses an inside-out box, and no query could meet one anyway, so they are only
  // remembered for their removal.
  std::unordered_set<oAny*> empty;
};

cLocator::cLocator() : m_tree(new cTree)
{
}

cLocator::~cLocator() = default;

void cLocator::Insert(oAny* object)
{
  const cBox box = object->GetBoundingBox();
  object->SetArea(box);
  if (box.IsEmpty())
    m_tree->empty.insert(object);
  else
    m_tree->waiting.emplace_back(LocatorDetail::ToKey(box), object);
}

bool cLocator::Remove(oAny* object)
{
  const cBox area = object->GetArea();
  m_tree->Flush();
  const bool RetCode = area.IsEmpty()
                           ? m_tree->empty.erase(object) > 0
                           : m_tree->tree.remove(LocatorDetail::tEntry(LocatorDetail::ToKey(area), object)) > 0;
  KELVO_ASSERT(RetCode);
  return RetCode;
}

void cLocator::Clear()
{
  m_tree->tree.clear();
  m_tree->waiting.clear();
  m_tree->empty.clear();
}

void cLocator::QueryBox(const cBox& area, std::vector<oAny*>& result) const
{
  m_tree->Flush();
  std::vector<LocatorDetail::tEntry> found;
  m_tree->tree.query(boost::geometry::index::intersects(LocatorDetail::ToKey(area)), std::back_inserter(found));
  for (const LocatorDetail::tEntry& entry : found)
    result.push_back(entry.second);
}

void cLocator::QueryBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<oAny*>& result) const
{
  QueryBox(cBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)), result);
}

void cLocator::QuerySegment(const tPoint& from, const tPoint& to, std::vector<oAny*>& result) const
{
  const LocatorDetail::tBoxKey bounds(
      LocatorDetail::tPointKey(std::min(from.x, to.x), std::min(from.y, to.y)),
      LocatorDetail::tPointKey(std::max(from.x, to.x), std::max(from.y, to.y)));
  m_tree->Flush();
  for (auto it = m_tree->tree.qbegin(boost::geometry::index::intersects(bounds)); it != m_tree->tree.qend(); ++it)
    if (LocatorDetail::SegmentMeetsBox(from.x, from.y, to.x, to.y, it->first))
      result.push_back(it->second);
}

int cLocator::Count() const
{
  return int(m_tree->tree.size() + m_tree->waiting.size() + m_tree->empty.size());
}
