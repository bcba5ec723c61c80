/*
 * Collects the work-graph edges through which the pads of a BGA signal can leave the pad field. A
 * pad's grid position picks one or two directions, a rule table turns each direction into grid
 * lines and diagonals, and these are marked active on the layer grids. Work edges that run over a
 * mark, and edges at via vertices along the lane, are then appended to the output. The marks are
 * shared scratch state: each lane clears them on all grids first, so they must be read before the
 * next lane starts. Other helpers cluster neighbouring pads, prune the work graph and stamp
 * terminal surroundings.
 */
#include "autorouter/arbga_lanes.h"

#include <QtGlobal>

#include <deque>

namespace {

// Row kinds keep the column fixed and let the row run; column kinds do the reverse. The plain
// kinds run from index 0 up to the given position, the ToEnd kinds from that position to the last
// index.
enum eBgaLineKind { blkRow, blkColumn, blkRowToEnd, blkColumnToEnd };

// Positions relative to the pad at (i, j).
struct tBgaOffset {
  int di, dj;
};

// A line marker called with (i + di, j + dj).
struct tBgaLine {
  eBgaLineKind kind;
  int di, dj;
};

struct tBgaDiagonal {
  tBgaOffset from, to;
};

// What each lane marks besides its via sites: the pad-free lines on the pad's own grid,
// the diagonals from the pad into them, the diagonals back from the pad, the lines and
// diagonals on the signal's other grids, and, for a pad in the second ring when no wire
// fits between pads, the lines on the other grids (the last one only with micro vias).
struct tBgaLaneRule {
  // For blTop and a pad at (5, 5) these are columns 4 and 6, each from row 0 to row 4.
  tBgaLine ownLines[2];
  // Single diagonal steps joining the pad to the near ends of ownLines, for blTop from (5, 5) to
  // (4, 4) and to (4, 6).
  tBgaOffset outward[2];
  tBgaOffset backward[2];
  // The outer two reach one step behind the pad: for blTop at (5, 5), columns 4 and 6 run from row
  // 0 to row 6, while column 5 stops at row 5.
  tBgaLine otherLines[3];
  tBgaDiagonal otherDiagonals[8];
  // MarkLane draws a prefix of this array, so the line through the pad's own row or column has to
  // stay last.
  tBgaLine secondRingLines[3];
};

// Indexed by eBgaLane.
const tBgaLaneRule kBgaLaneRules[4] = {
    // towards row 0
    {{{blkRow, -1, -1}, {blkRow, -1, +1}},
     {{-1, -1}, {-1, +1}},
     {{+1, -1}, {+1, +1}},
     {{blkRow, +1, -1}, {blkRow, 0, 0}, {blkRow, +1, +1}},
     {{{+1, -1}, {0, 0}},
      {{-1, -1}, {0, 0}},
      {{-1, -1}, {-2, 0}},
      {{0, 0}, {+1, +1}},
      {{0, 0}, {-1, +1}},
      {{-2, 0}, {-1, +1}},
      {{+1, +1}, {0, +2}},
      {{-1, +1}, {-2, +2}}},
     {{blkRow, -1, -1}, {blkRow, -1, +1}, {blkRow, 0, 0}}},
    // towards column 0
    {{{blkColumn, -1, -1}, {blkColumn, +1, -1}},
     {{-1, -1}, {+1, -1}},
     {{-1, +1}, {+1, +1}},
     {{blkColumn, +1, +1}, {blkColumn, 0, 0}, {blkColumn, -1, +1}},
     {{{0, -2}, {+1, -1}},
      {{0, 0}, {+1, -1}},
      {{0, 0}, {+1, +1}},
      {{-1, -1}, {0, -2}},
      {{-1, -1}, {0, 0}},
      {{-1, +1}, {0, 0}},
      {{-2, -2}, {-1, -1}},
      {{-2, 0}, {-1, +1}}},
     {{blkColumn, -1, -1}, {blkColumn, +1, -1}, {blkColumn, 0, 0}}},
    // towards the last column
    {{{blkColumnToEnd, -1, +1}, {blkColumnToEnd, +1, +1}},
     {{-1, +1}, {+1, +1}},
     {{-1, -1}, {+1, -1}},
     {{blkColumnToEnd, +1, -1}, {blkColumnToEnd, 0, 0}, {blkColumnToEnd, -1, -1}},
     {{{0, 0}, {+1, -1}},
      {{0, 0}, {+1, +1}},
      {{0, +2}, {+1, +1}},
      {{-1, -1}, {0, 0}},
      {{-1, +1}, {0, 0}},
      {{-1, +1}, {0, +2}},
      {{-2, 0}, {-1, -1}},
      {{-2, +2}, {-1, +1}}},
     {{blkColumnToEnd, -1, +1}, {blkColumnToEnd, +1, +1}, {blkColumnToEnd, 0, 0}}},
    // towards the last row
    {{{blkRowToEnd, +1, -1}, {blkRowToEnd, +1, +1}},
     {{+1, -1}, {+1, +1}},
     {{-1, -1}, {-1, +1}},
     {{blkRowToEnd, -1, -1}, {blkRowToEnd, 0, 0}, {blkRowToEnd, -1, +1}},
     {{{-1, -1}, {0, 0}},
      {{+1, -1}, {0, 0}},
      {{+1, -1}, {+2, 0}},
      {{0, 0}, {-1, +1}},
      {{0, 0}, {+1, +1}},
      {{+2, 0}, {+1, +1}},
      {{-1, +1}, {0, +2}},
      {{+1, +1}, {+2, +2}}},
     {{blkRowToEnd, +1, -1}, {blkRowToEnd, +1, +1}, {blkRowToEnd, 0, 0}}},
};

// The via vertices of a work graph in list order, so that a lane looks the whole graph
// through once for all its via sites.
class tBgaViaSites {
public:
  // Keeps borrowed pointers, so the graph must outlive this object, and vertices added to it later
  // are not seen. The IsVia test is what permits the static_cast in Add.
  explicit tBgaViaSites(const WorkGraph& graph)
  {
    for (const WorkVertex* vertex : graph.vertices)
      if (vertex != nullptr && vertex->routerVertex != nullptr && vertex->routerVertex->IsVia())
        m_vias.push_back(vertex);
  }
  void Add(int32_t i, int32_t j, tBgaEdgeList& output) const
  {
    for (const WorkVertex* vertex : m_vias) {
      const auto* via = static_cast<const cViaRouterVertex*>(vertex->routerVertex);
      if (via->row != i || via->column != j)
        continue;
      // The search goes on after a match, so via vertices sharing one position all contribute
      // their edges.
      for (WorkEdge* edge : vertex->edges)
        if (edge != nullptr)
          output.push_back(edge);
    }
  }

private:
  std::vector<const WorkVertex*> m_vias;
};

void BgaLaneDrawLine(cLayerConnectivity& grid, const tBgaLine& line, int32_t i, int32_t j)
{
  const int32_t a = i + line.di, b = j + line.dj;
  switch (line.kind) {
  case blkRow:
    MarkRowLine(grid, a, b);
    break;
  case blkColumn:
    MarkColumnLine(grid, a, b);
    break;
  case blkRowToEnd:
    MarkRowLineToEnd(grid, a, b);
    break;
  case blkColumnToEnd:
    MarkColumnLineToEnd(grid, a, b);
    break;
  }
}

bool BgaLaneSignalUses(const cRouterSignal& signal, const cLayerConnectivity& grid)
{
  // Compared by address: the grid has to be the layer's own connectivity object, as a copy would
  // never match.
  for (const cRouterLayer* layer : signal.bgaLayers)
    if (&layer->connectivity == &grid)
      return true;
  return false;
}

bool BgaLaneInSecondRing(eBgaLane lane, const cLayerConnectivity& grid, int32_t i, int32_t j)
{
  // Index 0 is the ring outside the field and halfway points lie between pads, so pads have odd
  // indexes. With 9 rows they are at 1, 3, 5 and 7, which puts the second ring at 3 from the top
  // and at 9 - 4 = 5 from the bottom. Just the side the lane heads for is tested.
  switch (lane) {
  case blTop:
    return i == 3;
  case blLeft:
    return j == 3;
  case blRight:
    return j == grid.columnCount - 4;
  case blBottom:
    return i == grid.rowCount - 4;
  }
  return false;
}

// Via sites every second grid step on either side of the pad, from the margin towards
// the pad or from the pad towards the margin.
void BgaLaneViaSites(const cAutoBGAMain& job, eBgaLane lane, const tBgaViaSites& sites,
                     const cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  // Starts as an empty range, so a lane value outside the switch adds no sites.
  int32_t low = 0, high = -1;
  switch (lane) {
  case blTop:
    low = job.viaMarginTop + 1;
    high = i - 1;
    break;
  case blLeft:
    low = job.viaMarginLeft + 1;
    high = j - 1;
    break;
  case blRight:
    low = j + 1;
    high = grid.columnCount - job.viaMarginRight - 1;
    break;
  case blBottom:
    low = i + 1;
    high = grid.rowCount - job.viaMarginBottom - 1;
    break;
  }
  const bool alongRows = lane == blTop || lane == blBottom;
  // For blTop with a top margin of 1 and the pad in row 7, k takes 2, 4 and 6, the halfway rows. A
  // pad too close to the margin gives low > high and no sites.
  for (int32_t k = low; k <= high; k += 2) {
    if (alongRows) {
      sites.Add(k, j - 1, output);
      sites.Add(k, j + 1, output);
    } else {
      sites.Add(i - 1, k, output);
      sites.Add(i + 1, k, output);
    }
  }
}

// The pad's side of the main diagonal and of the second one (through (0, J) and
// (I - 1, 1)).
void BgaLaneSides(int32_t rows, int32_t columns, int32_t i, int32_t j, int64_t& d, int64_t& a)
{
  // d is positive on the upper right side of the main diagonal, a on the lower right side of the
  // second one. In a 9 x 9 grid, (3, 5) gives d = 40 - 24 = 16 and a = 24 - 32 = -8. The casts
  // come before the multiplications so that the products are formed in 64 bits.
  d = int64_t(j) * (rows - 1) - int64_t(i) * (columns - 1);
  a = int64_t(i) * (columns - 1) + int64_t(j - columns) * (rows - 1);
}

} // namespace

bool MarkGridEdge(cLayerConnectivity& grid, int32_t i1, int32_t j1, int32_t i2, int32_t j2)
{
  const cConnectivityVertex* a = BgaGridVertex(grid, i1, j1);
  const cConnectivityVertex* b = BgaGridVertex(grid, i2, j2);
  // The callers here ignore the result, so a line or diagonal with a missing vertex or edge is
  // simply left out there and marking goes on.
  if (a == nullptr || b == nullptr)
    return false;
  cConnectivityEdge* edge = FindEdgeBetween(a, b);
  if (edge == nullptr)
    return false;
  edge->active = 1;
  return true;
}

void MarkRowLine(cLayerConnectivity& grid, int32_t n, int32_t j)
{
  // Marks n edges over n + 1 points; with n of 0 or less nothing is marked.
  for (int32_t k = 0; k < n; ++k)
    MarkGridEdge(grid, k, j, k + 1, j);
}

void MarkColumnLine(cLayerConnectivity& grid, int32_t i, int32_t n)
{
  for (int32_t k = 0; k < n; ++k)
    MarkGridEdge(grid, i, k, i, k + 1);
}

void MarkRowLineToEnd(cLayerConnectivity& grid, int32_t i, int32_t j)
{
  // The last k is rowCount - 2 because each step also needs row k + 1.
  for (int32_t k = i; k <= grid.rowCount - 2; ++k)
    MarkGridEdge(grid, k, j, k + 1, j);
}

void MarkColumnLineToEnd(cLayerConnectivity& grid, int32_t i, int32_t j)
{
  for (int32_t k = j; k <= grid.columnCount - 2; ++k)
    MarkGridEdge(grid, i, k, i, k + 1);
}

void AddViaSiteEdges(const WorkGraph& graph, int32_t i, int32_t j, tBgaEdgeList& output)
{
  // Scans the whole graph for this one position. For several positions build one tBgaViaSites and
  // reuse it, as MarkLane does.
  tBgaViaSites(graph).Add(i, j, output);
}

void AddLaneEdges(const WorkGraph& graph, tBgaEdgeList& output)
{
  for (WorkEdge* edge : graph.edges) {
    if (edge == nullptr || edge->routerEdge == nullptr || edge->routerEdge->viaEdge != 0)
      continue;
    // A router edge can span several grid edges, and one marked piece is enough to take it. The
    // break keeps it from being added once per marked piece.
    for (const cConnectivityEdge* piece : edge->routerEdge->chain)
      if (piece->active != 0) {
        output.push_back(edge);
        break;
      }
  }
}

void ResetGridMarks(cAutoBGAMain& job)
{
  const auto reset = [](cLayerConnectivity& grid) {
    for (cConnectivityVertex* vertex : grid.vertices)
      vertex->reached = 0;
    for (cConnectivityEdge* edge : grid.edges)
      edge->active = 0;
  };
  for (cRouterLayer* layer : job.layers)
    reset(layer->connectivity);
  for (cLayerPair* pair : job.layerPairs)
    reset(pair->viaGrid);
}

void MarkLane(cAutoBGAMain& job, eBgaLane lane, const cRouterSignal& signal, const WorkGraph& graph,
              cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  // The enum value is the table index, so the order of eBgaLane and the order of the table entries
  // must change together.
  const tBgaLaneRule& rule = kBgaLaneRules[lane];
  ResetGridMarks(job);
  // When the signal does not use this grid's layer, the long lines are left out, but the outward
  // diagonals below are still marked.
  if (BgaLaneSignalUses(signal, grid))
    for (const tBgaLine& line : rule.ownLines)
      BgaLaneDrawLine(grid, line, i, j);
  for (const tBgaOffset& to : rule.outward)
    MarkGridEdge(grid, i, j, i + to.di, j + to.dj);
  const tBgaViaSites sites(graph);
  BgaLaneViaSites(job, lane, sites, grid, i, j, output);
  // With micro vias the pad's own position also counts as a via site.
  if (job.microVias != 0)
    sites.Add(i, j, output);
  const bool secondRing = BgaLaneInSecondRing(lane, grid, i, j);
  // Pads outside the second ring get the wider set: steps back from the pad, lines on the signal's
  // other grids and the surrounding via sites. A second-ring pad gets extra lines only when no
  // wire fits between pads, and otherwise nothing beyond the steps above.
  if (!secondRing) {
    for (const tBgaOffset& to : rule.backward)
      MarkGridEdge(grid, i, j, i + to.di, j + to.dj);
    for (cRouterLayer* layer : signal.bgaLayers) {
      cLayerConnectivity& other = layer->connectivity;
      if (&other == &grid)
        continue;
      for (const tBgaLine& line : rule.otherLines)
        BgaLaneDrawLine(other, line, i, j);
      for (const tBgaDiagonal& diagonal : rule.otherDiagonals)
        MarkGridEdge(other, i + diagonal.from.di, j + diagonal.from.dj, i + diagonal.to.di,
                     j + diagonal.to.dj);
    }
    // Two of these four corners lie on the lane side and may already have been added by
    // BgaLaneViaSites, so output can hold the same edge more than once.
    for (const tBgaOffset& at :
         {tBgaOffset{+1, -1}, tBgaOffset{+1, +1}, tBgaOffset{-1, -1}, tBgaOffset{-1, +1}})
      sites.Add(i + at.di, j + at.dj, output);
  } else if (job.wireFits == 0) {
    const int lines = job.microVias != 0 ? 3 : 2;
    for (cRouterLayer* layer : signal.bgaLayers) {
      cLayerConnectivity& other = layer->connectivity;
      if (&other == &grid)
        continue;
      for (int k = 0; k < lines; ++k)
        BgaLaneDrawLine(other, rule.secondRingLines[k], i, j);
    }
  }
  // Has to come last, since it turns the marks set above into work edges and the next MarkLane
  // call wipes them.
  AddLaneEdges(graph, output);
}

void MarkLaneTop(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                 cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  MarkLane(job, blTop, signal, graph, grid, i, j, output);
}

void MarkLaneLeft(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                  cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  MarkLane(job, blLeft, signal, graph, grid, i, j, output);
}

void MarkLaneRight(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                   cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  MarkLane(job, blRight, signal, graph, grid, i, j, output);
}

void MarkLaneBottom(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                    cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  MarkLane(job, blBottom, signal, graph, grid, i, j, output);
}

std::vector<eBgaLane> BgaLaneDirections(int32_t rows, int32_t columns, int32_t i, int32_t j)
{
  int64_t d = 0, a = 0;
  BgaLaneSides(rows, columns, i, j, d, a);
  // Tested first, so a pad on both diagonals is settled here. In a 9 x 9 grid (3, 3) gives left
  // and top, since 3 < 4, and (5, 5) gives right and bottom.
  if (d == 0) {
    if (double(j) < double(columns - 1) / 2)
      return {blLeft, blTop};
    return {blRight, blBottom};
  }
  if (a == 0) {
    if (double(j) < double(rows - 1) / 2)
      return {blRight, blTop};
    return {blLeft, blBottom};
  }
  // Off the diagonals the two signs select one of four triangles. In a 9 x 9 grid (3, 5) has d =
  // 16, a = -8 and goes to the top; (5, 7) has d = 16, a = 24 and goes right.
  if (d > 0)
    return {a > 0 ? blRight : blTop};
  return {a > 0 ? blBottom : blLeft};
}

void MarkEscapeLanes(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                     cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output)
{
  // A pad on a diagonal appends the edges of both lanes to output, while the grids are left with
  // the marks of the second one alone.
  for (eBgaLane lane : BgaLaneDirections(grid.rowCount, grid.columnCount, i, j))
    MarkLane(job, lane, signal, graph, grid, i, j, output);
}

void MarkClusterLanes(cAutoBGAMain& job, const cRouterSignal& signal, const std::vector<cContactPoint*>& pads,
                      const WorkGraph& graph, tBgaEdgeList& output)
{
  // Per lane the pad furthest out that way; the earlier pad keeps a tie.
  const cConnectivityVertex* chosen[4] = {nullptr, nullptr, nullptr, nullptr};
  const auto further = [](eBgaLane lane, const cConnectivityVertex* candidate,
                          const cConnectivityVertex* best) {
    switch (lane) {
    case blTop:
      return candidate->index1 < best->index1;
    case blLeft:
      return candidate->index2 < best->index2;
    case blRight:
      return candidate->index2 > best->index2;
    case blBottom:
      return candidate->index1 > best->index1;
    }
    return false;
  };
  for (const cContactPoint* pad : pads) {
    const cConnectivityVertex* vertex = pad != nullptr ? pad->vertex : nullptr;
    if (vertex == nullptr || vertex->graph == nullptr)
      continue;
    // A pad on a diagonal competes in two directions. In a 9 x 9 grid (3, 5) and (1, 5) both head
    // for the top, and (1, 5) wins with the smaller row.
    for (eBgaLane lane : BgaLaneDirections(vertex->graph->rowCount, vertex->graph->columnCount,
                                           vertex->index1, vertex->index2))
      if (chosen[lane] == nullptr || further(lane, vertex, chosen[lane]))
        chosen[lane] = vertex;
  }
  // Directions that no pad of the cluster heads for stay null and add nothing. This order also
  // sets the order of edges in output and which lane's marks remain afterwards.
  for (eBgaLane lane : {blBottom, blTop, blLeft, blRight}) {
    const cConnectivityVertex* vertex = chosen[lane];
    if (vertex != nullptr)
      MarkLane(job, lane, signal, graph, *vertex->graph, vertex->index1, vertex->index2, output);
  }
}

bool PadsAdjacent(const cContactPoint& a, const cContactPoint& b, int32_t& row, int32_t& column)
{
  if (a.vertex == nullptr || b.vertex == nullptr)
    return false;
  const int32_t ia = a.vertex->index1, ja = a.vertex->index2;
  const int32_t ib = b.vertex->index1, jb = b.vertex->index2;
  // Neighbouring pads are two grid steps apart because a halfway point lies between them. Only
  // indexes are compared, so both pads are expected to lie on the same grid.
  const bool besideColumn = jb == ja + 2 || jb == ja || jb == ja - 2;
  if ((ib == ia + 2 || ib == ia - 2) && besideColumn) {
    // For pads at (3, 5) and (5, 7) this gives row 4 and column 6. The column halves exactly, as
    // the two columns differ by 0 or 2.
    row = ib > ia ? ia + 1 : ia - 1;
    column = (ja + jb) / 2;
    return true;
  }
  if (ib == ia && (jb == ja + 2 || jb == ja - 2)) {
    row = ia;
    column = (ja + jb) / 2;
    return true;
  }
  // Row and column are left untouched here, also when both pads have the same position.
  return false;
}

bool AddPadToCluster(cAutoBGAMain& job, std::vector<cContactPoint*>& cluster, cContactPoint* pad)
{
  Q_UNUSED(job);
  if (pad == nullptr)
    return false;
  int32_t row = 0, column = 0;
  // An empty cluster accepts no pad, so the caller has to put the first one in. A pad refused now
  // may fit later, once a pad between them has joined.
  for (const cContactPoint* member : cluster)
    if (member != nullptr && PadsAdjacent(*member, *pad, row, column)) {
      // Growing the vector can invalidate the loop's iterators, so the function must return right
      // after the push.
      cluster.push_back(pad);
      return true;
    }
  return false;
}

int PruneDeadEnds(WorkGraph& graph)
{
  // Taking a vertex out only lowers its neighbours' counts, so working through a queue
  // reaches the same vertices as starting the walk over after every one.
  const auto enabledEdges = [](const WorkVertex* vertex) {
    int count = 0;
    for (const WorkEdge* edge : vertex->edges)
      if (edge != nullptr && edge->enabled != 0)
        ++count;
    return count;
  };
  const auto prunable = [&](const WorkVertex* vertex) {
    // Terminals are exempt even with a single edge, because a route starts or ends there. A loop
    // without terminals also survives, as each of its vertices keeps two enabled edges.
    return vertex != nullptr && vertex->active != 0 &&
           (vertex->routerVertex == nullptr || vertex->routerVertex->terminal == nullptr) &&
           enabledEdges(vertex) < 2;
  };
  std::deque<WorkVertex*> queue;
  for (WorkVertex* vertex : graph.vertices)
    if (prunable(vertex))
      queue.push_back(vertex);
  int count = 0;
  while (!queue.empty()) {
    WorkVertex* vertex = queue.front();
    queue.pop_front();
    // A vertex can be queued twice: when two vertices share their only edge, both are queued at
    // the start and pruning the first queues the second again. The repeat is inactive by then and
    // is skipped, so the count stays right.
    if (!prunable(vertex))
      continue;
    vertex->active = 0;
    ++count;
    for (WorkEdge* edge : vertex->edges) {
      if (edge == nullptr || edge->enabled == 0)
        continue;
      // Must be disabled before the neighbour is tested, or its count would still include this
      // edge. In a chain terminal - A - B, removing B leaves A with one edge, so A goes too and
      // the count is 2.
      edge->enabled = 0;
      WorkVertex* other = edge->OtherEnd(vertex);
      if (prunable(other))
        queue.push_back(other);
    }
  }
  return count;
}

void SetTerminalAreaMarks(const cRouterSignal& signal, int32_t value)
{
  // The vertex's mark and those of its edges that lead onto a grid.
  const auto mark = [value](cRouterVertex* vertex) {
    // The vertex is stamped unconditionally, but an edge only if its far end has a grid vertex.
    vertex->usabilityMark = value;
    for (cRouterEdge* edge : vertex->edges)
      if (edge->OtherEnd(vertex)->connectivityVertex != nullptr)
        edge->visitMark = value;
  };
  for (const cSignalPart* part : signal.parts) {
    cRouterVertex* terminal = part->terminalRouterVertex;
    if (part->bgaFlag == 0 || terminal == nullptr)
      continue;
    mark(terminal);
    // Goes one step out from the terminal, so the grid edges of its neighbours are stamped as
    // well. While the graph is unchanged, a second call with another value overwrites exactly the
    // same marks.
    for (cRouterEdge* edge : terminal->edges)
      mark(edge->OtherEnd(terminal));
  }
}
