// The intersection of two convex outlines as the polygon engine gives it, worked out
// without the engine's sweep where the outlines lie in general position.
#pragma once

#include <clipper.hpp>

#include <vector>

// The engine's intersection (non-zero filling) of the closed outlines a and b, point for
// point as the engine returns it, when both are convex, have no horizontal edge, and no
// point, crossing or edge of the one comes within two units of the other's edges across
// the heights where the engine's rounding could tell them apart otherwise. True when it
// decided: the solution then holds the one region or is empty. False leaves the question
// to the engine (and the solution undefined).
bool IntersectConvexOutlines(const ClipperLib::Path& a, const ClipperLib::Path& b, ClipperLib::Paths& solution);

// What the checks' grown outline of a round-ended line holds apart from where it lies,
// worked out once for the outline. The outline is laid out from the line's first end:
// its first half goes round the second end and its second half round the first, so
// that its straight sides run from point n/2 - 1 to n/2 and from n - 1 to 0.
struct tTrackOutlineFacts {
  // Whether the outline has a multiple of eight points, turns one way at every point,
  // goes up and down once, and the rest below holds.
  bool usable = false;
  // 1 counter-clockwise, -1 clockwise.
  int turn = 0;
  // The heights of its points, sorted, made when first needed: most crossings lie far
  // from the heights of the round ends.
  mutable std::vector<ClipperLib::cInt> heights;
  mutable bool sorted = false;
  // Its lowest and highest height.
  ClipperLib::cInt minY = 0, maxY = 0;
  // The greatest distance of a point of either half from the end it goes round.
  double reach = 0;
  // Two points at the lowest or the highest height: a level edge, from the left x to the
  // right one.
  bool levelFoot = false, levelTop = false;
  ClipperLib::cInt footLeft = 0, footRight = 0, topLeft = 0, topRight = 0;
};

// The facts of an outline laid out as above, the second end at `second` from the first.
void DescribeTrackOutline(const ClipperLib::Path& outline, const ClipperLib::IntPoint& second,
                          tTrackOutlineFacts& facts);

// Such an outline where its line lies: its points are those of the outline moved by the
// first end.
struct tPlacedTrack {
  const ClipperLib::Path* outline = nullptr;
  const tTrackOutlineFacts* facts = nullptr;
  ClipperLib::IntPoint first, second;
};

// The engine's intersection (non-zero filling) of the two placed outlines, point for
// point, where the straight sides of each cross both straight sides of the other and the
// round ends of each lie clear of the other outline, the crossings in general position
// as IntersectConvexOutlines demands. True when it decided: the region then holds the
// four corners where the sides cross. False leaves the question to the other ways.
bool IntersectCrossingTracks(const tPlacedTrack& a, const tPlacedTrack& b, ClipperLib::Path& region);
