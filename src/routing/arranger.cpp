/*
 * Arranges a set of objects by moving each one through its own cMover. Aligning to an edge or
 * centre line takes its target from the united bounds before the first item moves, then sends
 * every item through MoveBy, which logs the offset. Two caches lie on top of each other: each item
 * keeps its object's extent, and the arranger keeps the union of those. An arrangement marks both
 * stale, and UndoLastMoves plays the newest logged offset of each item backwards.
 */
#include "routing/arranger.h"

#include "geometry/gridsnap.h"
#include "model/o_any.h"
#include "routing/mover.h"

#include <algorithm>

// ---- cArrangeableItem ----

cArrangeableItem::cArrangeableItem(oAny* object) : m_object(object)
{
  RefreshExtent();
}

// Asks the object only while the cache is stale, so a change made to the object from elsewhere
// shows only after Invalidate. Without an object the extent is EmptyBox.
void cArrangeableItem::RefreshExtent()
{
  if (m_extentValid)
    return;
  m_extent = m_object ? m_object->GetExtent() : EmptyBox;
  m_extentValid = true;
}

int32_t cArrangeableItem::GetLeft()
{
  RefreshExtent();
  return m_extent.left;
}

int32_t cArrangeableItem::GetBottom()
{
  RefreshExtent();
  return m_extent.bottom;
}

int32_t cArrangeableItem::GetRight()
{
  RefreshExtent();
  return m_extent.right;
}

int32_t cArrangeableItem::GetTop()
{
  RefreshExtent();
  return m_extent.top;
}

int32_t cArrangeableItem::GetCenterX()
{
  RefreshExtent();
  return m_extent.GetCenterX();
}

int32_t cArrangeableItem::GetCenterY()
{
  RefreshExtent();
  return m_extent.GetCenterY();
}

int32_t cArrangeableItem::GetWidth()
{
  RefreshExtent();
  return m_extent.right - m_extent.left;
}

int32_t cArrangeableItem::GetHeight()
{
  RefreshExtent();
  return m_extent.top - m_extent.bottom;
}

cBox cArrangeableItem::GetExtent()
{
  RefreshExtent();
  return m_extent;
}

tPoint cArrangeableItem::GetCenter() const
{
  tPoint center;
  if (m_object)
    m_object->GetCenter(center.x, center.y);
  return center;
}

bool cArrangeableItem::Move(int32_t dx, int32_t dy)
{
  if (!m_object)
    return false;
  // The mover wants an absolute target, so the offset is added to the reference point: from (100,
  // 50) an offset of (-30, 0) leads to (70, 50).
  const tPoint from = GetCenter();
  bool moved = true;
  {
    // Grabbed at its reference point, the object moves as a whole; the wires at its
    // contacts keep their angles, as in a move in Preserve_Angles mode.
    cMover mover(m_object->GetOwnerDrawing(), from.x, from.y, from.x, from.y, m_object, cMover::mmPreserveAngles, 0);
    moved = mover.Move(from.x + dx, from.y + dy, cRotation(), false, false);
  }
  // Marked stale after a failed move too, so the next getter asks the object where it stands.
  m_extentValid = false;
  return moved;
}

bool cArrangeableItem::MoveBy(int32_t dx, int32_t dy)
{
  const bool moved = Move(dx, dy);
  // A failure is logged as (0, 0), not left out: every item gains one entry per arrangement, which
  // keeps UndoLastMoves in step across the list.
  m_moves.emplace_back(moved ? dx : 0, moved ? dy : 0);
  return moved;
}

void cArrangeableItem::UndoLastMove()
{
  if (m_moves.empty())
    return;
  const std::pair<int32_t, int32_t> last = m_moves.back();
  // Goes through Move, not MoveBy, so that the way back isn't logged as a further move.
  Move(-last.first, -last.second);
  m_moves.pop_back();
}

// ---- cItemArranger ----

cItemArranger::cItemArranger() : oAnyPseudo(nullptr) {}

cItemArranger::~cItemArranger() = default;

void cItemArranger::AddObject(oAny* object)
{
  m_items.push_back(std::make_unique<cArrangeableItem>(object));
  m_boundsValid = false;
}

void cItemArranger::Clear()
{
  m_items.clear();
  m_boundsValid = false;
}

// With no items the bounds stay EmptyBox. Moving an item directly through GetItem doesn't mark
// them stale, so the arranger's own Invalidate is needed then.
void cItemArranger::UpdateBounds() const
{
  if (m_boundsValid)
    return;
  m_bounds = EmptyBox;
  for (const auto& item : m_items)
    m_bounds.Unite(item->GetExtent());
  m_boundsValid = true;
}

int32_t cItemArranger::GetLeft() const
{
  UpdateBounds();
  return m_bounds.left;
}

int32_t cItemArranger::GetBottom() const
{
  UpdateBounds();
  return m_bounds.bottom;
}

int32_t cItemArranger::GetRight() const
{
  UpdateBounds();
  return m_bounds.right;
}

int32_t cItemArranger::GetTop() const
{
  UpdateBounds();
  return m_bounds.top;
}

int32_t cItemArranger::GetCenterX() const
{
  UpdateBounds();
  return m_bounds.GetCenterX();
}

int32_t cItemArranger::GetCenterY() const
{
  UpdateBounds();
  return m_bounds.GetCenterY();
}

int32_t cItemArranger::GetWidth() const
{
  UpdateBounds();
  return m_bounds.right - m_bounds.left;
}

int32_t cItemArranger::GetHeight() const
{
  UpdateBounds();
  return m_bounds.top - m_bounds.bottom;
}

int32_t cItemArranger::GetItemsWidth() const
{
  int64_t total = 0;
  for (const auto& item : m_items)
    total += item->GetWidth();
  return int32_t(total);
}

int32_t cItemArranger::GetItemsHeight() const
{
  int64_t total = 0;
  for (const auto& item : m_items)
    total += item->GetHeight();
  return int32_t(total);
}

template <typename Offset>
bool cItemArranger::MoveEach(Offset offset)
{
  bool all = true;
  for (const auto& item : m_items) {
    const std::pair<int32_t, int32_t> by = offset(*item);
    // MoveBy stands before the && so that it runs for every item, even after an earlier one
    // failed.
    all = item->MoveBy(by.first, by.second) && all;
  }
  m_boundsValid = false;
  return all;
}

bool cItemArranger::AlignLeft()
{
  // Fixed before anything moves, since the bounds change on the way. With left edges at 10 and 25
  // the target is 10 and the offsets are 0 and -15.
  const int32_t target = GetLeft();
  return MoveEach([target](cArrangeableItem& item) { return std::make_pair(target - item.GetLeft(), 0); });
}

bool cItemArranger::AlignRight()
{
  const int32_t target = GetRight();
  return MoveEach([target](cArrangeableItem& item) { return std::make_pair(target - item.GetRight(), 0); });
}

bool cItemArranger::AlignTop()
{
  const int32_t target = GetTop();
  return MoveEach([target](cArrangeableItem& item) { return std::make_pair(0, target - item.GetTop()); });
}

bool cItemArranger::AlignBottom()
{
  const int32_t target = GetBottom();
  return MoveEach([target](cArrangeableItem& item) { return std::make_pair(0, target - item.GetBottom()); });
}

bool cItemArranger::AlignCentersX()
{
  const int32_t target = GetCenterX();
  return MoveEach([target](cArrangeableItem& item) { return std::make_pair(target - item.GetCenterX(), 0); });
}

bool cItemArranger::AlignCentersY()
{
  const int32_t target = GetCenterY();
  return MoveEach([target](cArrangeableItem& item) { return std::make_pair(0, target - item.GetCenterY()); });
}

bool cItemArranger::Distribute(bool horizontal)
{
  const int count = Count();
  if (count < 3)
    return false;
  const int64_t total = horizontal ? GetItemsWidth() : GetItemsHeight();
  const int64_t span = horizontal ? GetWidth() : GetHeight();
  // Integer division truncates toward zero: the last item may stop a little short, and
  // overlapping items give a negative gap.
  const int64_t gap = (span - total) / (count - 1);
  const auto low = [horizontal](cArrangeableItem& item) { return horizontal ? item.GetLeft() : item.GetBottom(); };
  // The walk below needs the items in order of position. The new order stays, so an index given to
  // GetItem may name another item afterwards.
  std::stable_sort(m_items.begin(), m_items.end(),
                   [&low](const std::unique_ptr<cArrangeableItem>& a, const std::unique_ptr<cArrangeableItem>& b) {
                     return low(*a) < low(*b);
                   });
  // Widths of 10, 20 and 10 in a span of 100 leave a gap of (100 - 40) / 2 = 30, so items starting
  // at 0 go to 0, 40 and 90.
  int64_t position = horizontal ? GetLeft() : GetBottom();
  bool all = true;
  for (const auto& item : m_items) {
    const int32_t shift = int32_t(position - low(*item));
    all = (horizontal ? item->MoveBy(shift, 0) : item->MoveBy(0, shift)) && all;
    position += gap + (horizontal ? item->GetWidth() : item->GetHeight());
  }
  m_boundsValid = false;
  return all;
}

bool cItemArranger::DistributeHorizontally()
{
  return Distribute(true);
}

bool cItemArranger::DistributeVertically()
{
  return Distribute(false);
}

bool cItemArranger::AlignToGrid(const cGridSnap& grid)
{
  return MoveEach([&grid](cArrangeableItem& item) {
    const tPoint center = item.GetCenter();
    int32_t x = center.x, y = center.y;
    grid.SnapPoint(x, y, 0);
    return std::make_pair(x - center.x, y - center.y);
  });
}

// A Distribute refused for too few items logged nothing, so a call after it takes back the
// arrangement before that one.
void cItemArranger::UndoLastMoves()
{
  for (const auto& item : m_items)
    item->UndoLastMove();
  m_boundsValid = false;
}

cBox cItemArranger::GetExtent() const
{
  UpdateBounds();
  return EmptyBox;
}
