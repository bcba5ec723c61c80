/*
 * Computes the airwires that join the separate copper islands of a signal. CollectSignalPoints
 * reduces the islands to numbered groups of points, PrepareDistances measures all pairs, and
 * NextAirwire then grows a tree from the first island, one airwire per call. CalculateRatsnest
 * drives this for one signal or a whole board and removes the old airwires beforehand. The points
 * of a group must stay next to each other in the array, because most steps find an island by
 * comparing neighbours.
 */
#include "checks/calcrat.h"

#include "checks/dfvias.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/overlapislands.h"
#include "routing/routetoolutils.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

// Ranks a pair of points rather than measuring it exactly. Points at different places get at least
// 16, in steps of 8192 units: offsets of 30000 and 40000 give 50000, then 6 + 16 = 22. Points at
// the same place are ranked by the layer gap alone, so a span of 0x30 gives 3 and comes before any
// pair that lies apart.
int16_t PointDistance(const tRatsnestPoint& p, const tRatsnestPoint& q)
{
  if (p.group == q.group)
    return tRatsnestData::kNeverJoined;
  // Subtracting as unsigned avoids signed overflow for coordinates far apart.
  const double dx = double(int32_t(uint32_t(p.x) - uint32_t(q.x)));
  const double dy = double(int32_t(uint32_t(p.y) - uint32_t(q.y)));
  const int64_t d = int64_t(std::sqrt(dx * dx + dy * dy));
  if (d > 0)
    return int16_t(std::min<int64_t>((d >> 13) + 16, 32766));
  const cViaSpan gap = ViaSpanBetween(cViaSpan(p.span), cViaSpan(q.span));
  return int16_t((gap >> 4) - (gap & 0x0F));
}

tRatsnestData::tRatsnestData()
{
  // A limit of zero or less in the options means no limit.
  m_limit = CachedOptions.ratsnestLimit > 0 ? CachedOptions.ratsnestLimit : kUnlimited;
}

void tRatsnestData::SetUnlimited()
{
  m_limit = kUnlimited;
  m_repeatCheck = false;
}

void tRatsnestData::ClearPoints()
{
  m_points.clear();
  m_currentGroup = 0;
}

void tRatsnestData::RemovePoint(int index)
{
  m_points.erase(m_points.begin() + index);
}

// Expects all points of one group in succession. The limit is soft: contacts and the last
// remaining point of an island are kept even when the array grows past it. True therefore also
// covers a point that was left out on purpose; false means that memory ran out.
bool tRatsnestData::AddPoint(uint16_t group, int32_t x, int32_t y, bool isContact, uint8_t span)
{
  if (m_points.capacity() == 0) {
    try {
      m_points.reserve(254);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Searches back only as far as the current group reaches. A point already there is marked
  // instead of stored again, which RemoveRepeatedPoints uses later.
  if (m_repeatCheck)
    for (int i = int(m_points.size()) - 1; i >= 0 && m_points[i].group == group; --i)
      if (m_points[i].x == x && m_points[i].y == y) {
        m_points[i].flags = tRatsnestPoint::kRepeated;
        return true;
      }
  const int count = int(m_points.size());
  if (count >= m_limit) {
    // The island already has a point, so another wire end can be spared.
    if (!isContact && m_points.back().group == group)
      return true;
    // With a limit of 4 and a contact and a wire end for each of islands A and B, a new contact of
    // island C removes B's wire end, and the count stays at 4.
    if (count == m_limit) {
      // Drops a wire end whose island keeps another point next to it in the array.
      for (int i = count - 1; i >= 0; --i) {
        const tRatsnestPoint& point = m_points[i];
        if (point.flags & tRatsnestPoint::kContact)
          continue;
        if ((i > 0 && m_points[i - 1].group == point.group) ||
            (i + 1 < count && m_points[i + 1].group == point.group)) {
          RemovePoint(i);
          break;
        }
      }
    } else if (m_points.back().group == group && !(m_points.back().flags & tRatsnestPoint::kContact)) {
      m_points.pop_back();
    }
  }
  // Growing by hand before push_back lets a failed allocation be reported here, with the stored
  // points intact.
  if (m_points.size() == m_points.capacity()) {
    try {
      m_points.reserve(m_points.capacity() + m_points.capacity() / 2);
    } catch (const std::bad_alloc&) {
      ShowOutOfMemory();
      ShowError(TR("Can't calculate Ratsnest!"));
      return false;
    }
  }
  tRatsnestPoint point;
  point.group = group;
  point.span = span;
  point.flags = isContact ? tRatsnestPoint::kContact : 0;
  point.x = x;
  point.y = y;
  m_points.push_back(point);
  return true;
}

// The matrix holds one triangle including the diagonal, so the order of i and j does not matter:
// points 2 and 5 are found at 5 * 6 / 2 + 2 = 17.
int16_t tRatsnestData::Distance(int i, int j) const
{
  if (i > j)
    std::swap(i, j);
  return m_matrix[std::size_t(int64_t(j) * (j + 1) / 2 + i)];
}

// Returns 1 when NextAirwire can start, 0 without points and -1 when memory runs out. It has to
// run again after the points change, since the matrix and the group records refer to them by
// index.
int tRatsnestData::PrepareDistances()
{
  if (m_points.empty())
    return 0;
  const int64_t n = int64_t(m_points.size());
  try {
    m_matrix.assign(std::size_t(n * (n + 1) / 2), kNeverJoined);
    m_groups.clear();
    for (int i = 0; i < int(n); ++i) {
      // A change of group number opens a new record, so an island split in the array would count
      // as two.
      if (i == 0 || m_points[i].group != m_points[i - 1].group) {
        tGroupRecord record;
        record.first = i;
        record.point = i;
        m_groups.push_back(record);
      }
      ++m_groups.back().count;
    }
  } catch (const std::bad_alloc&) {
    m_matrix.clear();
    m_groups.clear();
    ShowOutOfMemory();
    return -1;
  }
  // The first island is the tree's starting point, and the first NextAirwire call measures against
  // it.
  m_groups.front().unconnected = false;
  m_groups.front().point = 0;
  m_lastJoined = 0;
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i <= j; ++i)
      m_matrix[std::size_t(j * (j + 1) / 2 + i)] = PointDistance(m_points[i], m_points[j]);
  return 1;
}

// Adds the nearest unconnected island to the tree. Each record remembers its best distance so far,
// so only the island joined last needs measuring. With distances 20 for islands 1-2, 50 for 1-3
// and 30 for 2-3, the first call joins 2 at 20; the second lowers island 3 from 50 to 30 and joins
// it there.
bool tRatsnestData::NextAirwire(uint16_t& groupA, uint16_t& groupB, int16_t& distance, int32_t& x1, int32_t& y1,
                                int32_t& x2, int32_t& y2, uint8_t* span)
{
  if (m_lastJoined < 0)
    return false;
  const tGroupRecord tree = m_groups[m_lastJoined];
  tGroupRecord* best = nullptr;
  for (tGroupRecord& group : m_groups) {
    if (!group.unconnected)
      continue;
    for (int j = group.first; j < group.first + group.count; ++j)
      for (int l = tree.first; l < tree.first + tree.count; ++l) {
        const int16_t d = Distance(j, l);
        if (d < group.distance) {
          group.distance = d;
          group.point = j;
          group.treePoint = l;
        }
      }
    if (!best || group.distance < best->distance)
      best = &group;
  }
  if (!best)
    return false;
  best->unconnected = false;
  m_lastJoined = int(best - m_groups.data());
  if (best->distance == kNeverJoined)
    return false;
  const tRatsnestPoint& island = m_points[best->point];
  const tRatsnestPoint& joined = m_points[best->treePoint];
  groupA = island.group;
  groupB = joined.group;
  distance = best->distance;
  x1 = island.x;
  y1 = island.y;
  x2 = joined.x;
  y2 = joined.y;
  if (span)
    *span = uint8_t(ViaSpanBetween(cViaSpan(island.span), cViaSpan(joined.span)));
  return true;
}

bool tRatsnestData::FindShortestPair(uint16_t& groupA, uint16_t& groupB, int16_t& distance) const
{
  const int n = int(m_points.size());
  // Refuses to search when the matrix does not fit the present number of points.
  if (m_matrix.size() != std::size_t(int64_t(n) * (n + 1) / 2))
    return false;
  int bestI = -1, bestJ = -1;
  int16_t best = kNeverJoined;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Distance(i, j) < best) {
        best = Distance(i, j);
        bestI = i;
        bestJ = j;
      }
  if (bestI < 0)
    return false;
  groupA = m_points[bestI].group;
  groupB = m_points[bestJ].group;
  distance = best;
  return true;
}

// Finds the nearest point outside the current group, as the probe carries that group's number and
// PointDistance rules out equal groups. With remember set, the group found becomes the current
// one. Otherwise a nonzero radius allows a contact near the found point to replace it.
bool tRatsnestData::FindNearestPoint(int32_t x, int32_t y, int32_t& foundX, int32_t& foundY, int32_t radius,
                                     bool remember)
{
  if (m_points.empty())
    return false;
  tRatsnestPoint probe;
  probe.group = m_currentGroup;
  probe.span = 255;
  probe.x = x;
  probe.y = y;
  int answer = -1;
  int16_t best = kNeverJoined;
  for (int i = int(m_points.size()) - 1; i >= 0; --i) {
    const int16_t d = PointDistance(m_points[i], probe);
    if (d < best) {
      best = d;
      answer = i;
    }
  }
  if (answer < 0)
    return false;
  foundX = m_points[answer].x;
  foundY = m_points[answer].y;
  if (remember)
    m_currentGroup = m_points[answer].group;
  if (radius == 0 || remember)
    return true;
  probe.x = foundX;
  probe.y = foundY;
  // The radius is converted to PointDistance's steps: 81920 becomes 10 + 16 = 26, and a contact
  // must rank below that. Each hit lowers the threshold, so the nearest contact wins.
  int16_t threshold = int16_t((radius >> 13) + 16);
  for (int i = int(m_points.size()) - 1; i >= 0; --i) {
    if (!(m_points[i].flags & tRatsnestPoint::kContact))
      continue;
    const int16_t d = PointDistance(m_points[i], probe);
    if (d < threshold) {
      threshold = d;
      foundX = m_points[i].x;
      foundY = m_points[i].y;
    }
  }
  return true;
}

void tRatsnestData::SelectNearestGroup(int32_t x, int32_t y)
{
  // Collected groups are numbered from 1, so 0 excludes no island from the search.
  m_currentGroup = 0;
  int32_t foundX = 0, foundY = 0;
  FindNearestPoint(x, y, foundX, foundY, 0, true);
}

// Drops marked points, but only from groups that also have an unmarked one. A group whose points
// are all marked keeps them, so no island disappears.
void tRatsnestData::RemoveRepeatedPoints()
{
  std::vector<tRatsnestPoint> kept;
  kept.reserve(m_points.size());
  std::size_t start = 0;
  while (start < m_points.size()) {
    std::size_t end = start;
    bool keepsOther = false;
    while (end < m_points.size() && m_points[end].group == m_points[start].group) {
      keepsOther = keepsOther || !(m_points[end].flags & tRatsnestPoint::kRepeated);
      ++end;
    }
    for (std::size_t i = start; i < end; ++i)
      if (!keepsOther || !(m_points[i].flags & tRatsnestPoint::kRepeated))
        kept.push_back(m_points[i]);
    start = end;
  }
  m_points.swap(kept);
}

namespace CalcRatDetail {

// The span byte of a single layer.
uint8_t LayerSpan(int layer)
{
  // Both halves of the byte hold the zero-based layer: layer 3 gives 0x22, and layers above 16
  // count as 16.
  const int index = std::max(0, std::min(layer, 16) - 1);
  return uint8_t(index | (index << 4));
}

// The points of one island; false only when memory runs out.
bool AddIslandPoints(tRatsnestData& record, uint16_t group, const std::vector<oAny*>& members, cFreeWireEnds& ends)
{
  for (oAny* member : members) {
    if (const oWire* wire = member->ToWire()) {
      for (int end = 0; end < 2; ++end) {
        const int32_t x = end ? wire->x2 : wire->x1;
        const int32_t y = end ? wire->y2 : wire->y1;
        if (ends.IsFree(wire, tPoint(x, y)) && !record.AddPoint(group, x, y, false, LayerSpan(wire->layer)))
          return false;
      }
    } else if (const oVia* via = member->ToVia()) {
      int32_t x = 0, y = 0;
      via->GetCenter(x, y);
      if (!record.AddPoint(group, x, y, true, via->GetSpan()))
        return false;
    } else if (const oContactRef* reference = member->ToContactRef()) {
      const oContact* contact = reference->GetContact();
      if (!contact)
        continue;
      int32_t x = 0, y = 0;
      contact->GetCenter(x, y);
      const int layer = contact->GetLayer();
      // 0xF0 spans index 0 to 15, the widest range the byte can express.
      if (!record.AddPoint(group, x, y, true, layer == 17 ? uint8_t(0xF0) : LayerSpan(layer)))
        return false;
      // With the repeat check on these only mark the contact's point as repeated.
      if (const oContainer* shape = contact->GetAttachedWires())
        for (const oAny* item : shape->GetItems())
          if (const oWire* wire = item ? const_cast<oAny*>(item)->ToWire() : nullptr)
            for (int twice = 0; twice < 2; ++twice)
              if (!record.AddPoint(group, x, y, false, LayerSpan(wire->layer)))
                return false;
    }
  }
  return true;
}

} // namespace CalcRatDetail

// False means that there is nothing to join or that memory ran out; with fewer than two islands
// the record is left empty.
bool CollectSignalPoints(tRatsnestData& record, oSignal* signal, const cLayerSet& layers)
{
  const cBoardOverlapListPtr list = BuildOverlapList(signal, layers);
  const std::vector<std::vector<oAny*>> islands = GetOverlapIslands(list.get());
  record.ClearPoints();
  if (islands.size() < 2)
    return false;
  // The wires of all islands are noted before the first end is tested, so the answers do not
  // depend on the order of the islands.
  cFreeWireEnds ends;
  for (const std::vector<oAny*>& island : islands)
    for (oAny* member : island)
      if (const oWire* wire = member->ToWire())
        ends.NoteWire(wire);
  for (std::size_t i = 0; i < islands.size(); ++i)
    if (!CalcRatDetail::AddIslandPoints(record, uint16_t(i + 1), islands[i], ends))
      return false;
  if (signal->GetDiffPairPartner())
    record.RemoveRepeatedPoints();
  return true;
}

// Only adds airwires, so the caller must have removed the old ones. The record holds copied
// coordinates, which lets the signal grow during the loop. Three islands normally give two
// airwires.
int CalculateSignalAirwires(oSignal* signal)
{
  tRatsnestData record;
  cLayerSet layers;
  layers.InsertRange(1, 16);
  layers.Insert(WireKinds::UnroutedLayer);
  if (!CollectSignalPoints(record, signal, layers) || record.PrepareDistances() != 1)
    return 0;
  int count = 0;
  uint16_t groupA = 0, groupB = 0;
  int16_t distance = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t span = 0;
  while (record.NextAirwire(groupA, groupB, distance, x1, y1, x2, y2, &span)) {
    auto* airwire = new oWire();
    airwire->Set(x1, y1, x2, y2, 0, WireKinds::UnroutedLayer, 0);
    airwire->extent = span;
    signal->Add(airwire);
    airwire->Redraw(IdentityTransformation, nullptr);
    ++count;
  }
  return count;
}

uint32_t CalculateRatsnest(oBoard* board, oSignal* signal, cDrawWindow* canvas)
{
  // A given signal is handled alone, without using board or canvas. It is tested for emptiness
  // again after the removal, since it may have held nothing but airwires.
  if (signal) {
    if (signal->Empty())
      return 0;
    signal->RemoveAirwires();
    return signal->Empty() ? 0 : uint32_t(CalculateSignalAirwires(signal));
  }
  if (!board)
    return 0;
  if (!ClearStatusMessage())
    return kRatsnestCancelled;
  // All old airwires go before the repaint, so the canvas is cleared of them before new ones are
  // drawn.
  board->RemoveAirwires(0);
  if (canvas)
    RepaintWindowArea(canvas, board->GetBoundingBox());
  uint32_t sum = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next()) {
    // Cancelling here leaves the airwires of the signals already done in place, while the
    // remaining signals have none.
    if (!ClearStatusMessage())
      return kRatsnestCancelled;
    if (oSignal* each = entry->ToSignal())
      sum += uint32_t(CalculateSignalAirwires(each));
  }
  return sum;
}
