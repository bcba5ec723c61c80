// The lanes in which the pads of a BGA signal escape: straight to the nearest side of
// the pad field between the neighbouring lines of pads, with via sites on the way; the
// clusters of neighbouring pads; and the work-graph rules that keep a signal out of
// other signals' pads and drop what leads nowhere.
#pragma once

#include "autorouter/arbga.h"

#include <QList>

#include <cstdint>
#include <vector>

typedef std::vector<WorkEdge*> tBgaEdgeList;

enum eBgaLane { blTop, blLeft, blRight, blBottom };

// The lane mark of the grid edge between the two positions; false when there is none.
bool MarkGridEdge(cLayerConnectivity& grid, int32_t i1, int32_t j1, int32_t i2, int32_t j2);
// Along column j from row 0 to row n.
void MarkRowLine(cLayerConnectivity& grid, int32_t n, int32_t j);
// Along row i from column 0 to column n.
void MarkColumnLine(cLayerConnectivity& grid, int32_t i, int32_t n);
// Along column j from row i to the last row.
void MarkRowLineToEnd(cLayerConnectivity& grid, int32_t i, int32_t j);
// Along row i from column j to the last column.
void MarkColumnLineToEnd(cLayerConnectivity& grid, int32_t i, int32_t j);
// Every work edge at the via vertices of that grid position.
void AddViaSiteEdges(const WorkGraph& graph, int32_t i, int32_t j, tBgaEdgeList& output);
// Every work edge over a marked grid edge (via edges aside).
void AddLaneEdges(const WorkGraph& graph, tBgaEdgeList& output);
// Reached marks and lane marks of every layer grid and via grid cleared.
void ResetGridMarks(cAutoBGAMain& job);

// One lane of the pad at (i, j) on the grid: marks reset, the lane marked, its edges
// collected.
void MarkLane(cAutoBGAMain& job, eBgaLane lane, const cRouterSignal& signal, const WorkGraph& graph,
              cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output);
void MarkLaneTop(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                 cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output);
void MarkLaneLeft(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                  cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output);
void MarkLaneRight(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                   cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output);
void MarkLaneBottom(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                    cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output);
// The lanes of a pad at (i, j) of a rows x columns field, one or, on a diagonal, two.
std::vector<eBgaLane> BgaLaneDirections(int32_t rows, int32_t columns, int32_t i, int32_t j);
void MarkEscapeLanes(cAutoBGAMain& job, const cRouterSignal& signal, const WorkGraph& graph,
                     cLayerConnectivity& grid, int32_t i, int32_t j, tBgaEdgeList& output);
// One lane per direction, from the cluster's pad furthest out that way.
void MarkClusterLanes(cAutoBGAMain& job, const cRouterSignal& signal, const std::vector<cContactPoint*>& pads,
                      const WorkGraph& graph, tBgaEdgeList& output);

// b is one of the eight lattice neighbours of a; row and column get the grid position
// halfway between them.
bool PadsAdjacent(const cContactPoint& a, const cContactPoint& b, int32_t& row, int32_t& column);
bool AddPadToCluster(cAutoBGAMain& job, std::vector<cContactPoint*>& cluster, cContactPoint* pad);
// Deactivates every work vertex, terminals aside, with fewer than two enabled edges until
// none is left, disabling its edges; the count of vertices deactivated.
int PruneDeadEnds(WorkGraph& graph);
// The usability of the signal's terminals, their neighbours and the edges to the grid.
void SetTerminalAreaMarks(const cRouterSignal& signal, int32_t value);
