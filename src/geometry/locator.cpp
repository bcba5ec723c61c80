#include "geometry/locator.h"

#include "kelvoassert.h"
#include "model/o_any.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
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
} // namespace LocatorDetail

struct cLocator::cTree {
  boost::geometry::index::rtree<LocatorDetail::tEntry, boost::geometry::index::quadratic<16, 4>> tree;
};

cLocator::cLocator() : m_tree(new cTree)
{
}

cLocator::~cLocator() = default;

void cLocator::Insert(oAny* object)
{
  const cBox box = object->GetBoundingBox();
  object->SetArea(box);
  m_tree->tree.insert(LocatorDetail::tEntry(LocatorDetail::ToKey(box), object));
}

bool cLocator::Remove(oAny* object)
{
  const bool RetCode = m_tree->tree.remove(LocatorDetail::tEntry(LocatorDetail::ToKey(object->GetArea()), object)) > 0;
  KELVO_ASSERT(RetCode);
  return RetCode;
}

void cLocator::Clear()
{
  m_tree->tree.clear();
}

void cLocator::Find(const cBox& area, std::vector<oAny*>& result) const
{
  std::vector<LocatorDetail::tEntry> found;
  m_tree->tree.query(boost::geometry::index::intersects(LocatorDetail::ToKey(area)), std::back_inserter(found));
  for (const LocatorDetail::tEntry& entry : found)
    result.push_back(entry.second);
}

void cLocator::Find(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<oAny*>& result) const
{
  Find(cBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)), result);
}

int cLocator::Count() const
{
  return int(m_tree->tree.size());
}
