/*
 * Cuts closed contours into convex pieces by clipping ears. Split walks the vertices as a ring,
 * starts a piece from one empty convex triangle, grows it at either end and hands it to EmitPiece;
 * vertices that are cut off stay in place and are only flagged in marks. Each Split call resets
 * what it needs, so one splitter can serve several contours in turn. TriangulateContours sizes a
 * single output block beforehand, and `out` moves forward through it from piece to piece.
 */
#include "geometry/convexsplit.h"

#include <algorithm>
#include <cstdlib>

// Ends only while some vertex is unmarked; Split keeps at least two that way.
int32_t cEarSplitter::NextUnmarked(int32_t index) const
{
  do
    index = (index + 1) % vertexCount;
  while (marks[size_t(index)]);
  return index;
}

int32_t cEarSplitter::PrevUnmarked(int32_t index) const
{
  do
    index = (index + vertexCount - 1) % vertexCount;
  while (marks[size_t(index)]);
  return index;
}

bool cEarSplitter::IsConvexTurn(tPoint a, tPoint b, tPoint c) const
{
  // Differences can need 33 bits, so their product could overflow int64_t; hence long double.
  const long double cross = (long double)(int64_t(b.x) - a.x) * (int64_t(c.y) - b.y) -
                            (long double)(int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
  const int sign = cross > 0 ? 1 : cross < 0 ? -1 : 0;
  // Collinear points count as convex, so a straight run does not stop the walk.
  return sign == 0 || (sign == -1) == clockwise;
}

bool cEarSplitter::IsEar(int32_t i0, int32_t i1, int32_t i2)
{
  auto* t = reinterpret_cast<cContour*>(triangle);
  t->count = 0;
  t->flags = 0;
  for (int32_t i : {i0, i1, i2}) {
    const tPoint p = contour->GetPoint(i);
    t->SetPoint(t->count, p.x, p.y);
    ++t->count;
  }
  const tPoint first = contour->GetPoint(i0);
  t->SetPoint(3, first.x, first.y);
  t->count = 4;
  t->Terminate();
  // The corners are flagged only so that the scan skips them. Clearing them below relies on all
  // three being unmarked on entry.
  marks[size_t(i0)] = marks[size_t(i1)] = marks[size_t(i2)] = 1;
  bool ear = true;
  for (int32_t k = 1; k <= vertexCount && ear; ++k) {
    const int32_t i = k % vertexCount;
    if (marks[size_t(i)])
      continue;
    const tPoint p = contour->GetPoint(i);
    if (t->ContainsPoint(p.x, p.y, 0, true))
      ear = false;
  }
  marks[size_t(i0)] = marks[size_t(i1)] = marks[size_t(i2)] = 0;
  return ear;
}

void cEarSplitter::EmitPiece(cContour*& out)
{
  out->count = 0;
  out->flags = 0;
  for (int32_t i : piece) {
    const tPoint p = contour->GetPoint(i);
    out->AddPoint(p);
  }
  out = out->Close(-1);
  piece.clear();
  ++pieces;
}

bool cEarSplitter::Split(const cContour* source, cContour*& out)
{
  contour = source;
  vertexCount = std::max(0, source->GetCount() - 1);
  pieces = 0;
  piece.clear();
  // Three vertices or fewer are copied whole. The piece count stays 0, so this never counts as a
  // split.
  if (vertexCount <= 3) {
    out->count = 0;
    out->flags = 0;
    for (int32_t i = 0; i < vertexCount; ++i)
      out->AddPoint(source->GetPoint(i));
    out = out->Close(-1);
    return true;
  }
  marks.assign(size_t(vertexCount), 0);
  clockwise = source->IsClockwise();
  int32_t unmarked = vertexCount;
  int32_t i0 = 0;
  int32_t i1 = 1;
  bool forward = true;
  // A simple contour ends within n^2 steps; a crossing one may never.
  int64_t budget = int64_t(vertexCount) * vertexCount * 4 + 64;
  auto P = [&](int32_t i) { return source->GetPoint(i); };
  while (unmarked > 2) {
    if (--budget < 0)
      return false;
    int32_t i2 = forward ? NextUnmarked(i1) : PrevUnmarked(i0);
    if (piece.empty()) {
      while (!IsConvexTurn(P(i0), P(i1), P(i2))) {
        if (--budget < 0)
          return false;
        i0 = i1;
        i1 = i2;
        i2 = NextUnmarked(i2);
      }
      if (IsEar(i0, i1, i2)) {
        piece = {i0, i1, i2};
        marks[size_t(i1)] = 1;
        --unmarked;
      } else {
        i0 = i1;
      }
      i1 = i2;
      continue;
    }
    const size_t n = piece.size();
    // The new vertex must keep the remaining outline convex here and lie on the inner side of the
    // piece's first and last edges.
    const bool joins = IsConvexTurn(P(i0), P(i1), P(i2)) && IsConvexTurn(P(piece[0]), P(piece[1]), P(i2)) &&
                       IsConvexTurn(P(piece[n - 2]), P(piece[n - 1]), P(i2)) && IsEar(i0, i1, i2);
    if (joins) {
      if (forward) {
        piece.push_back(i2);
        marks[size_t(i1)] = 1;
        i1 = i2;
      } else {
        piece.insert(piece.begin(), i2);
        marks[size_t(i0)] = 1;
        i0 = i2;
      }
      --unmarked;
      continue;
    }
    // Once forward growth fails, the piece is extended only backwards from i0 until that fails
    // too.
    if (forward) {
      forward = false;
      continue;
    }
    EmitPiece(out);
    i0 = i1;
    i1 = NextUnmarked(i1);
    forward = true;
  }
  if (!piece.empty())
    EmitPiece(out);
  return true;
}

cContour* TriangulateContours(const cContour* list, bool allContours)
{
  if (!list || list->IsTerminator())
    return nullptr;
  int64_t records = 0;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next()) {
    // A square has count 5: 5 * 5 - 15 = 10 records, enough for two triangles of a header and four
    // points each.
    const int64_t count = c->GetCount();
    // Degenerate contours still need room for their own copy.
    records += std::max<int64_t>(5 * count - 15, count + 2);
    if (!allContours)
      break;
  }
  cContour* result = NewContour(int32_t(records), 2);
  if (!result)
    return nullptr;
  cEarSplitter splitter;
  cContour* out = result;
  bool split = false;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next()) {
    if (!splitter.Split(c, out)) {
      std::free(result);
      return nullptr;
    }
    if (splitter.GetPieceCount() >= 2)
      split = true;
    if (!allContours)
      break;
  }
  if (!split) {
    std::free(result);
    return nullptr;
  }
  return result;
}
