// Splitting contours into convex pieces made of their own vertices: ears are cut off
// and each grown into the largest convex fan that stays empty.
#pragma once

#include "geometry/contour.h"

#include <cstdint>
#include <vector>

class cEarSplitter {
public:
  // Splits the contour into `out` and returns the next header; false when the
  // contour cannot be split (it crosses itself and the walk finds no end).
  bool Split(const cContour* contour, cContour*& out);
  int GetPieceCount() const { return pieces; }

private:
  int32_t NextUnmarked(int32_t index) const;
  int32_t PrevUnmarked(int32_t index) const;
  bool IsConvexTurn(tPoint a, tPoint b, tPoint c) const;
  bool IsEar(int32_t i0, int32_t i1, int32_t i2);
  void EmitPiece(cContour*& out);

  const cContour* contour = nullptr;
  int32_t vertexCount = 0;
  std::vector<unsigned char> marks;
  std::vector<int32_t> piece;
  int pieces = 0;
  bool clockwise = false;
  int64_t triangle[6] = {};
};

// The first contour (or every contour with allContours) split into convex pieces, in
// a new list the caller owns; null when nothing needed splitting, and null for a
// contour that crosses itself.
cContour* TriangulateContours(const cContour* list, bool allContours);
