#include "model/o_boardshape.h"

#include "model/o_board.h"
#include "model/o_wire.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace BoardShapeDetection {

constexpr int OutlineLayer = 20;

using tEnd = QPair<int32_t, int32_t>;

// The closed chains of the wires, each as the points of its corners in order; wires
// whose ends do not meet exactly two wires are left out.
std::vector<std::vector<tPoint>> ClosedChains(const std::vector<const oWire*>& wires)
{
  QHash<tEnd, std::vector<size_t>> atEnd;
  for (size_t i = 0; i < wires.size(); ++i) {
    atEnd[{wires[i]->x1, wires[i]->y1}].push_back(i);
    atEnd[{wires[i]->x2, wires[i]->y2}].push_back(i);
  }
  std::vector<bool> used(wires.size(), false);
  std::vector<std::vector<tPoint>> chains;
  for (size_t first = 0; first < wires.size(); ++first) {
    if (used[first])
      continue;
    std::vector<tPoint> points{tPoint(wires[first]->x1, wires[first]->y1)};
    tEnd at{wires[first]->x2, wires[first]->y2};
    const tEnd start{wires[first]->x1, wires[first]->y1};
    used[first] = true;
    bool closed = false;
    while (!closed) {
      const std::vector<size_t>& here = atEnd.value(at);
      if (here.size() != 2)
        break;
      points.push_back(tPoint(at.first, at.second));
      const size_t next = here[0] == here[1] ? here[0] : (used[here[0]] ? here[1] : here[0]);
      if (at == start) {
        closed = true;
        break;
      }
      if (used[next])
        break;
      used[next] = true;
      const oWire* wire = wires[next];
      at = tEnd(wire->x1, wire->y1) == at ? tEnd(wire->x2, wire->y2) : tEnd(wire->x1, wire->y1);
    }
    if (closed && points.size() >= 4)
      chains.push_back(points);
  }
  return chains;
}

tContourList MakeContour(const std::vector<tPoint>& points)
{
  tContourList contour(NewContour(int32_t(points.size()) + 2));
  if (!contour)
    return nullptr;
  for (const tPoint& point : points)
    contour->AddPoint(point);
  contour->Close(-1);
  return contour->IsTerminator() ? nullptr : std::move(contour);
}

bool Encloses(const cBox& outer, const cBox& inner)
{
  return outer.left < inner.left && outer.bottom < inner.bottom && outer.right > inner.right && outer.top > inner.top;
}

} // namespace BoardShapeDetection

void oBoardShape::Invalidate()
{
  m_current = false;
  m_outline.reset();
  m_innerContours.clear();
}

const cContour* oBoardShape::GetOutline()
{
  if (!m_current)
    DetectBoardShape();
  return m_outline.get();
}

std::vector<const cContour*> oBoardShape::GetInnerContours()
{
  if (!m_current)
    DetectBoardShape();
  std::vector<const cContour*> contours;
  for (const tContourList& contour : m_innerContours)
    contours.push_back(contour.get());
  return contours;
}

void oBoardShape::DetectBoardShape()
{
  using namespace BoardShapeDetection;
  Invalidate();
  MarkCurrent();
  const oBoard* board = Parent() ? Parent()->ToBoard() : nullptr;
  if (!board)
    return;
  std::vector<const oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire())
      if (wire->GetLayer() == OutlineLayer && !wire->IsArc() && !wire->ToSpline())
        wires.push_back(wire);
  std::vector<tContourList> contours;
  for (const std::vector<tPoint>& chain : ClosedChains(wires))
    if (tContourList contour = MakeContour(chain))
      contours.push_back(std::move(contour));
  if (contours.empty())
    return;
  size_t outline = 0;
  for (size_t i = 1; i < contours.size(); ++i)
    if (Encloses(contours[i]->GetBoundingBox(), contours[outline]->GetBoundingBox()))
      outline = i;
  for (size_t i = 0; i < contours.size(); ++i) {
    if (i == outline)
      continue;
    const cContour* inner = contours[i].get();
    bool inside = true;
    for (int32_t p = 0; p < inner->GetCount() && inside; ++p)
      inside = contours[outline]->ContainsPoint(inner->GetPoint(p).x, inner->GetPoint(p).y, 0, false);
    // A second contour beside the outline leaves the board without a clear outline.
    if (!inside)
      return;
    m_innerContours.push_back(std::move(contours[i]));
  }
  m_outline = std::move(contours[outline]);
}
