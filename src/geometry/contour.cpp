#include "geometry/contour.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace contour_kernel {

inline int DirectionSign(int64_t value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

// Records up to and including the terminator.
size_t UsedRecords(const cContour* list)
{
  size_t records = 0;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next())
    records += size_t(c->GetCount()) + 1;
  return records + 1;
}

} // namespace contour_kernel

using namespace contour_kernel;

cContour* NewContour(int32_t records, int32_t spare)
{
  // Even an empty list gets two records, so that anything that copies the 16 bytes
  // an empty list reports never reads past the block, and both are zero, as in a copy
  // of an empty list: a copy of those 16 bytes is the same wherever the block came from.
  const int64_t total = std::max<int64_t>(int64_t(records) + spare + 1, 2);
  auto* block = static_cast<int32_t*>(std::malloc(size_t(total) * 8));
  if (!block)
    return nullptr;
  std::fill(block, block + 4, 0);
  return reinterpret_cast<cContour*>(block);
}

void cContour::AddPoint(int32_t x, int32_t y)
{
  int32_t* r = Records();
  const int32_t n = r[0];
  if (n > 1) {
    const int32_t* last = r + 2 * n;         // point n - 1
    const int32_t* before = r + 2 * (n - 1);  // point n - 2
    if (x == last[0] && x == before[0] &&
        DirectionSign(int64_t(last[1]) - before[1]) == DirectionSign(int64_t(y) - last[1])) {
      r[2 * n + 1] = y;
      return;
    }
    if (y == last[1] && y == before[1] &&
        DirectionSign(int64_t(last[0]) - before[0]) == DirectionSign(int64_t(x) - last[0])) {
      r[2 * n] = x;
      return;
    }
  }
  if (n > 0 && r[2 * n] == x && r[2 * n + 1] == y)
    return;
  r[2 * (n + 1)] = x;
  r[2 * (n + 1) + 1] = y;
  r[0] = n + 1;
}

cContour* cContour::Close(int32_t n)
{
  int32_t* r = Records();
  if (n >= 0) {
    r[0] = n;
    // Nothing was written: there is no first point to close with.
    if (n == 0)
      return this;
  } else {
    int32_t count = r[0];
    if (count > 0 && r[2 * count] == r[2] && r[2 * count + 1] == r[3])
      --count;
    if (count <= (n == -2 ? 1 : 2)) {
      r[0] = 0;
      return this;
    }
    r[0] = count;
  }
  const int32_t count = r[0];
  r[2 * (count + 1)] = r[2];
  r[2 * (count + 1) + 1] = r[3];
  r[0] = count + 1;
  return Terminate();
}

cContour* cContour::Terminate()
{
  int32_t* t = Records() + 2 * (Records()[0] + 1);
  t[0] = 0;
  t[1] = 0;
  return reinterpret_cast<cContour*>(t);
}

cContour* cContour::SetCircleShape(int32_t x, int32_t y, int32_t diameter)
{
  int32_t* r = Records();
  r[0] = 2;
  r[2] = x;
  r[3] = y;
  r[4] = diameter / 2;
  r[5] = 0;
  return Terminate();
}

cContour* cContour::SetLineShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
  int32_t* r = Records();
  r[0] = 3;
  r[2] = x1;
  r[3] = y1;
  r[4] = x2;
  r[5] = y2;
  r[6] = width;
  r[7] = 0;
  return Terminate();
}

cContour* cContour::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  const int32_t left = std::min(x1, x2);
  const int32_t right = std::max(x1, x2);
  const int32_t bottom = std::min(y1, y2);
  const int32_t top = std::max(y1, y2);
  const int32_t corners[] = {right, bottom, left, bottom, left, top, right, top, right, bottom};
  int32_t* r = Records();
  r[0] = 5;
  std::memcpy(r + 2, corners, sizeof corners);
  return Terminate();
}

char cContour::GetShapeKind() const
{
  return IsCircleShape() ? 'c' : IsLineShape() ? 'l' : 'p';
}

bool cContour::GetBounds(int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY,
                         bool allContours) const
{
  const int32_t* r = Records();
  if (r[0] == 0)
    return false;
  if (IsCircleShape()) {
    minX = r[2] - r[4];
    minY = r[3] - r[4];
    maxX = r[2] + r[4];
    maxY = r[3] + r[4];
    return true;
  }
  if (IsLineShape()) {
    const int32_t half = r[6] / 2;
    minX = std::min(r[2], r[4]) - half;
    minY = std::min(r[3], r[5]) - half;
    maxX = std::max(r[2], r[4]) + half;
    maxY = std::max(r[3], r[5]) + half;
    return true;
  }
  int32_t loX = INT_MAX, loY = INT_MAX, hiX = INT_MIN, hiY = INT_MIN;
  for (const cContour* c = this; !c->IsTerminator(); c = c->Next()) {
    const int32_t* p = c->Records() + 2;
    // The closing point repeats the first.
    for (int32_t i = 0; i < c->GetCount() - 1; ++i, p += 2) {
      loX = std::min(loX, p[0]);
      hiX = std::max(hiX, p[0]);
      loY = std::min(loY, p[1]);
      hiY = std::max(hiY, p[1]);
    }
    if (!allContours)
      break;
  }
  minX = loX;
  minY = loY;
  maxX = hiX;
  maxY = hiY;
  return true;
}

cBox cContour::GetBoundingBox(bool allContours) const
{
  cBox box;
  GetBounds(box.left, box.bottom, box.right, box.top, allContours);
  return box;
}

void cContour::AppendToVector(std::vector<tPoint>& points) const
{
  const int32_t count = GetCount();
  points.reserve(points.size() + size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i)
    points.push_back(GetPoint(i));
}

void cContour::Reverse()
{
  int32_t* first = Records() + 2;
  int32_t* last = Records() + 2 * GetCount();
  for (; first < last; first += 2, last -= 2) {
    std::swap(first[0], last[0]);
    std::swap(first[1], last[1]);
  }
}

void cContour::Transform(const cTransformation& transformation)
{
  for (cContour* c = this; !c->IsTerminator(); c = c->Next()) {
    int32_t* p = c->Records() + 2;
    for (int32_t i = 0; i < c->GetCount(); ++i, p += 2)
      transformation.TransformPoint(p[0], p[1], p[0], p[1]);
  }
}

size_t GetContourListSize(const cContour* list)
{
  return std::max<size_t>(UsedRecords(list), 2) * 8;
}

cContour* CopyContourList(const cContour* list, bool firstPolygonOnly)
{
  const size_t size = GetContourListSize(list);
  auto* copy = static_cast<int32_t*>(std::malloc(size));
  if (!copy)
    return nullptr;
  // Only the records that exist are read: an empty source may be a single record.
  const size_t used = UsedRecords(list) * 8;
  std::memcpy(copy, list, used);
  if (used < size)
    std::memset(reinterpret_cast<char*>(copy) + used, 0, size - used);
  auto* result = reinterpret_cast<cContour*>(copy);
  if (firstPolygonOnly) {
    if (cContour* next = FindNextPolygon(result)) {
      next->Records()[0] = 0;
      next->Records()[1] = 0;
    }
  }
  return result;
}

cContour* JoinContourLists(const std::vector<const cContour*>& lists)
{
  size_t records = 0;
  for (const cContour* list : lists)
    if (list)
      records += UsedRecords(list) - 1;
  cContour* joined = NewContour(int32_t(records));
  if (!joined)
    return nullptr;
  auto* next = reinterpret_cast<char*>(joined);
  for (const cContour* list : lists)
    if (list) {
      const size_t bytes = (UsedRecords(list) - 1) * 8;
      std::memcpy(next, list, bytes);
      next += bytes;
    }
  auto* terminator = reinterpret_cast<int32_t*>(next);
  terminator[0] = 0;
  terminator[1] = 0;
  return joined;
}

cContour* FindNextPolygon(cContour* list)
{
  if (list->IsTerminator())
    return nullptr;
  for (cContour* c = list->Next(); !c->IsTerminator(); c = c->Next()) {
    if (c->GetFlags() & cContour::PolygonStart)
      return c;
  }
  return nullptr;
}

const cContour* FindNextPolygon(const cContour* list)
{
  return FindNextPolygon(const_cast<cContour*>(list));
}
