#include "geometry/locator.h"

#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_any.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <utility>

namespace LocatorDetail {
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
// The keys are wider than the coordinates: the tree adds two coordinates (the centre
// of a box while it packs and splits), which overflows 32 bits for boxes near the limit
// that a damaged or converted file may bring.
using tPointKey = bg::model::point<int64_t, 2, bg::cs::cartesian>;
using tBoxKey = bg::model::box<tPointKey>;
using tEntry = std::pair<tBoxKey, oAny*>;

tBoxKey ToKey(const cBox& box)
{
  return tBoxKey(tPointKey(box.left, box.bottom), tPointKey(box.right, box.top));
}

cBox FromKey(const tBoxKey& key)
{
  return cBox(int32_t(key.min_corner().get<0>()), int32_t(key.min_corner().get<1>()),
              int32_t(key.max_corner().get<0>()), int32_t(key.max_corner().get<1>()));
}

// Entries appended in blocks of growing size up to a bound, each reserved in full. An
// entry is only its object: the box it was entered under is the one the object keeps
// (Insert sets it, and nothing else does), so the waiting entries take a third of the
// room of a box and a pointer each, and the tree gets the same keys in the same order.
class cWaitingEntries
{
public:
  bool empty() const { return m_count == 0; }
  size_t size() const { return m_count; }
  void emplace_back(oAny* object)
  {
    if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
      const size_t last = m_blocks.empty() ? 0 : m_blocks.back().capacity();
      m_blocks.emplace_back();
      m_blocks.back().reserve(std::clamp<size_t>(last * 2, 16, 1024));
    }
    m_blocks.back().push_back(object);
    ++m_count;
  }
  void clear()
  {
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_count = 0;
  }
  template <class Visit>
  void ForEach(Visit visit) const
  {
    for (const std::vector<oAny*>& block : m_blocks)
      for (oAny* object : block)
        visit(object->GetArea(), object);
  }

private:
  std::vector<std::vector<oAny*>> m_blocks;
  size_t m_count = 0;
};

// Any thread may change an index of its own drawing.
std::atomic<uint64_t> changes{0};

void NoteChange()
{
  changes.fetch_add(1, std::memory_order_relaxed);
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
    std::vector<LocatorDetail::tEntry> entries;
    entries.reserve(waiting.size());
    waiting.ForEach([&entries](const cBox& box, oAny* object) { entries.emplace_back(LocatorDetail::ToKey(box), object); });
    waiting.clear();
    if (tree.empty())
      tRtree(entries.begin(), entries.end()).swap(tree);
    else
      tree.insert(entries.begin(), entries.end());
  }

  tRtree tree;
  // Entries not yet in the tree: a loaded board keeps them until the first look at
  // the tree, at an eighth of the size of its entries.
  // Kept in blocks that never move, not in one array: an array doubling as the layers
  // of a large board fill holds up to twice its entries, and three times while it moves
  // them.
  LocatorDetail::cWaitingEntries waiting;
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
  Insert(object, object->GetBoundingBox());
}

void cLocator::Insert(oAny* object, const cBox& box)
{
  object->SetArea(box);
  LocatorDetail::NoteChange();
  if (box.IsEmpty())
    m_tree->empty.insert(object);
  else
    m_tree->waiting.emplace_back(object);
}

bool cLocator::Remove(oAny* object)
{
  const cBox area = object->GetArea();
  LocatorDetail::NoteChange();
  m_tree->Flush();
  const bool RetCode = area.IsEmpty()
                           ? m_tree->empty.erase(object) > 0
                           : m_tree->tree.remove(LocatorDetail::tEntry(LocatorDetail::ToKey(area), object)) > 0;
  KELVO_ASSERT(RetCode);
  return RetCode;
}

void cLocator::Clear()
{
  LocatorDetail::NoteChange();
  m_tree->tree.clear();
  m_tree->waiting.clear();
  m_tree->empty.clear();
}

void cLocator::QueryBox(const cBox& area, std::vector<oAny*>& result) const
{
  m_tree->Flush();
  // Straight into the caller's list, in the tree's order: the router asks this
  // thousands of times a step, and a list of the entries to copy from cost more than
  // the walk.
  // A view of the whole board holds every entry: they are taken in the tree's order
  // without a test of each box against the area.
  const cTree::tRtree& tree = m_tree->tree;
  if (tree.empty())
    return;
  const LocatorDetail::tBoxKey key = LocatorDetail::ToKey(area);
  if (boost::geometry::covered_by(tree.bounds(), key)) {
    result.reserve(result.size() + tree.size());
    for (const LocatorDetail::tEntry& entry : tree)
      result.push_back(entry.second);
    return;
  }
  tree.query(
      boost::geometry::index::intersects(key),
      boost::make_function_output_iterator([&result](const LocatorDetail::tEntry& entry) { result.push_back(entry.second); }));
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
    if (SegmentMeetsBox(from.x, from.y, to.x, to.y, LocatorDetail::FromKey(it->first)))
      result.push_back(it->second);
}

uint64_t cLocator::Changes()
{
  return LocatorDetail::changes.load(std::memory_order_relaxed);
}

int cLocator::Count() const
{
  return int(m_tree->tree.size() + m_tree->waiting.size() + m_tree->empty.size());
}
