// The islands of touching copper of a board signal, for callers that need no more of
// the connectivity lists than that.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class cBoardOverlapList;
class cContour;
class cLayerSet;
class oAny;
class oSignal;

struct cBoardOverlapListDeleter {
  void operator()(cBoardOverlapList* list) const;
};
using cBoardOverlapListPtr = std::unique_ptr<cBoardOverlapList, cBoardOverlapListDeleter>;

// Enters the signal's wires, vias, contact references and polygon pieces that lie on the
// layers.
cBoardOverlapListPtr BuildOverlapList(oSignal* signal, const cLayerSet& layers);
// The islands of touching objects, each object once, in the list's order; none when no
// list was built.
std::vector<std::vector<oAny*>> GetOverlapIslands(cBoardOverlapList* list);
// The same islands, each with the pieces of the polygons' fills it holds (the first
// contour of each piece), by polygon.
struct tOverlapIsland {
  std::vector<oAny*> members;
  std::vector<std::pair<const oAny*, const cContour*>> pieces;
};
std::vector<tOverlapIsland> GetOverlapIslandsWithPieces(cBoardOverlapList* list);
