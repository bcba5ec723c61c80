/*
 * Turns the pad field of a BGA into the graph the escape router searches. A grid at half the pad
 * pitch, with one ring of points outside the pads, is laid over every layer and every layer pair.
 * Pads, obstacles and margins then close vertices, edges and via sites by setting flags and
 * capacities to zero. The router graph is made from what stayed open, so all closing must be done
 * before BuildBgaRouterGraph runs. Layer grids and via grids share the same row and column
 * numbers, which is how a via site finds its landings.
 */
#include "autorouter/arbga_grid.h"

#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_route.h"
#include "checks/designrules.h"
#include "geometry/primitiv.h"
#include "model/o_smd.h"

#include <QCoreApplication>
#include <QString>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/envelope.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace bg = boost::geometry;

namespace {

// i is the row and j the column; the position is in the element's own coordinates, before
// placement on the board.
struct tBgaGridPoint {
  int32_t i, j;
  int32_t localX, localY;
};

// The job's stop poll is asked this often while a layer's ring is walked.
constexpr int kBgaGridPollInterval = 20;

bool BgaGridOnRing(int32_t i, int32_t j, int32_t rows, int32_t columns)
{
  return i == 0 || i == rows - 1 || j == 0 || j == columns - 1;
}

// Closing the edges along with the vertex keeps BuildBgaRouterGraph from making router edges that
// lead to it.
void BgaGridBlockVertex(cConnectivityVertex* vertex)
{
  vertex->flags = 0;
  for (cConnectivityEdge* edge : vertex->edges)
    edge->Capacity = 0;
}

// The longer side of an SMD pad; 0 for a missing contact or one of another kind, which makes the
// later check count no pad copper.
int32_t BgaGridPadSize(const BgaPadRecord& pad)
{
  if (pad.contact == nullptr)
    return 0;
  if (const oSmd* smd = pad.contact->ToSmd())
    return std::max(smd->GetDx(), smd->GetDy());
  return 0;
}

// The smallest positive spacing from the first coordinate among the pads on its line;
// 0 when there is none.
int32_t BgaGridPitch(const QList<BgaPadRecord*>& pads, bool alongX, int32_t xmin, int32_t ymin)
{
  int32_t pitch = 0;
  for (const BgaPadRecord* pad : pads) {
    // Only pads exactly on the lowest row count for the x pitch, and only those on the leftmost
    // column for the y pitch. Pads at x = 0, 800 and 2400 on that row give 800. Spacings cannot be
    // negative, because xmin and ymin are the minima over the same pads.
    const int32_t onLine = alongX ? pad->localY - ymin : pad->localX - xmin;
    const int32_t spacing = alongX ? pad->localX - xmin : pad->localY - ymin;
    if (onLine != 0 || spacing == 0)
      continue;
    if (pitch == 0 || spacing < pitch)
      pitch = spacing;
  }
  return pitch;
}

// Lays the grid points into the graph, column by column, and gives each its indexes;
// the vertices come back in the points' order.
std::vector<cConnectivityVertex*> BgaGridPlacePoints(cLayerConnectivity& graph,
                                                     const std::vector<tBgaGridPoint>& points,
                                                     const cTransformation& transformation, int32_t rows,
                                                     int32_t columns)
{
  graph.rowCount = rows;
  graph.columnCount = columns;
  std::vector<cConnectivityVertex*> placed;
  placed.reserve(points.size());
  for (const tBgaGridPoint& point : points) {
    int32_t x = 0, y = 0;
    transformation.TransformPoint(point.localX, point.localY, x, y);
    cConnectivityVertex* vertex = FindOrAddVertex(graph, x, y);
    vertex->index1 = point.i;
    vertex->index2 = point.j;
    placed.push_back(vertex);
  }
  return placed;
}

} // namespace

void CheckWireBetweenPads(cAutoBGAMain& job, int32_t pitch, int32_t padSize)
{
  const cDesignRules* rules = job.designRules;
  const int64_t width = rules != nullptr ? rules->GetMinWidth(0) : 0;
  const int64_t clearance = rules != nullptr ? rules->GetNetClassClearance(rules->mdWirePad, 0, 0) : 0;
  // One wire between two pads needs its width, a clearance on both sides and the pad's own size.
  // With width 100, clearance 100 and pad 400 the need is 700, so a pitch of 800 fits; with pad
  // 550 it is 850 and does not. The sum is made in 64 bits to avoid overflow.
  if (int64_t(pitch) < width + 2 * clearance + padSize) {
    job.wireFits = 0;
    job.viaMarginLeft = 1;
    job.viaMarginTop = 1;
    job.viaMarginRight = 2;
    job.viaMarginBottom = 2;
  } else {
    job.wireFits = 1;
    // The margins are compared strictly with row and column numbers, so the right and bottom
    // values are one larger to close equally many lines on both sides. With 11 columns, margins 1
    // and 2 leave columns 2 to 8 for vias, and margins 3 and 4 leave columns 4 to 6.
    job.viaMarginLeft = 3;
    job.viaMarginTop = 3;
    job.viaMarginRight = 4;
    job.viaMarginBottom = 4;
  }
}

// A rectangle along the edge with flat ends at its vertices. It comes back empty when a vertex is
// missing or both coincide, and callers must test for that.
tVorPolygon BgaSegmentBand(const cConnectivityEdge& edge, int32_t halfWidth)
{
  tVorPolygon band;
  if (edge.vertex1 == nullptr || edge.vertex2 == nullptr)
    return band;
  const double x1 = edge.vertex1->x, y1 = edge.vertex1->y;
  const double x2 = edge.vertex2->x, y2 = edge.vertex2->y;
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (length == 0)
    return band;
  // The direction scaled to halfWidth, turned by a right angle for the corners: (0, 0) to (100, 0)
  // with 30 gives (0, 30), (100, 30), (100, -30) and (0, -30).
  const double ex = (x2 - x1) * halfWidth / length;
  const double ey = (y2 - y1) * halfWidth / length;
  for (const auto& corner : {std::make_pair(x1 - ey, y1 + ex), std::make_pair(x2 - ey, y2 + ex),
                             std::make_pair(x2 + ey, y2 - ex), std::make_pair(x1 + ey, y1 - ex)})
    band.outer().push_back(tVorPoint(std::trunc(corner.first), std::trunc(corner.second)));
  band.outer().push_back(band.outer().front());
  // Brings the ring into the orientation its polygon type expects, which the geometry tests rely
  // on.
  bg::correct(band);
  return band;
}

bool EdgeBlocked(const cRouterLayer& layer, const cRouterSignal* signal, const cConnectivityEdge& edge,
                 int32_t width, int32_t clearance)
{
  // Half the wire plus the clearance on either side, so any obstacle touching this band is too
  // close to the wire.
  const tVorPolygon corridor = BgaSegmentBand(edge, clearance + width / 2);
  if (corridor.outer().empty())
    return false;
  tVorBox box;
  bg::envelope(corridor, box);
  std::vector<tVorIndexEntry> found;
  layer.obstacleIndex.query(bg::index::intersects(box), std::back_inserter(found));
  // The index only compares boxes, so for a slanting edge it also returns polygons beside the
  // band; disjoint settles those exactly.
  for (const tVorIndexEntry& entry : found) {
    const tVorPolygon* polygon = entry.second;
    if (polygon == nullptr || polygon->outer().empty() || bg::disjoint(corridor, *polygon))
      continue;
    const auto owner = layer.job->polygonOwners.find(polygon);
    // An obstacle without an owner blocks every signal, and an owned one blocks all but its owner.
    // The ring walk passes a null signal, so there an obstacle owned by any signal blocks.
    if (owner == layer.job->polygonOwners.end() || owner->second != signal)
      return true;
  }
  return false;
}

bool BuildBgaConnectivity(cAutoBGAMain& job, const cTransformation& transformation,
                          QList<cConnectivityVertex*>& exits)
{
  if (!job.PollStop())
    return false;
  // Flags from an earlier run are dropped, since MakeBgaSignals selects signals by them; they are
  // set again below for pads that take part.
  for (cRouterSignal* signal : job.routerSignals)
    for (cSignalPart* part : signal->parts)
      part->bgaFlag = 0;
  exits.clear();

  const cDesignRules* rules = job.designRules;
  const int32_t clearance = rules != nullptr ? rules->GetNetClassClearance(rules->mdWireWire, 0, 0) : 0;
  const int32_t width = rules != nullptr ? rules->GetMinWidth(0) : 0;

  if (job.bgaPads.isEmpty())
    return false;
  int32_t xmin = std::numeric_limits<int32_t>::max(), ymin = xmin;
  int32_t xmax = std::numeric_limits<int32_t>::min(), ymax = xmax;
  for (const BgaPadRecord* pad : job.bgaPads) {
    xmin = std::min(xmin, pad->localX);
    xmax = std::max(xmax, pad->localX);
    ymin = std::min(ymin, pad->localY);
    ymax = std::max(ymax, pad->localY);
  }
  const int32_t px = BgaGridPitch(job.bgaPads, true, xmin, ymin);
  const int32_t py = BgaGridPitch(job.bgaPads, false, xmin, ymin);
  // A pitch of one unit would halve to nothing and the grid size divides by the halves.
  if (px < 2 || py < 2)
    return false;
  job.halfPitchX = px / 2;
  job.halfPitchY = py / 2;
  const int32_t hx = job.halfPitchX, hy = job.halfPitchY;
  // Four pads 800 apart span 2400, and at a half pitch of 400 that gives 6 + 3 = 9 rows: rows 1 to
  // 7 cover the pads, and rows 0 and 8 are the ring outside.
  const int32_t rows = int32_t((int64_t(ymax) - ymin) / hy + 3);
  const int32_t columns = int32_t((int64_t(xmax) - xmin) / hx + 3);
  std::vector<tBgaGridPoint> points;
  points.reserve(size_t(rows) * size_t(columns));
  // Column 1 falls on xmin and column 0 half a pitch outside it. The order, with rows running
  // fastest, is the one the vertex lookup below depends on.
  for (int32_t j = 0; j < columns; ++j)
    for (int32_t i = 0; i < rows; ++i)
      points.push_back({i, j, int32_t(xmin + int64_t(j - 1) * hx), int32_t(ymin + int64_t(i - 1) * hy)});

  const BgaPadRecord* first = job.bgaPads.front();
  // The first pad's size stands for the whole field, checked against the smaller of the two
  // pitches.
  CheckWireBetweenPads(job, std::min(px, py), BgaGridPadSize(*first));

  for (cRouterLayer* layer : job.layers) {
    if (!job.ReportActivity(
            QCoreApplication::translate("cAutoBGAMain", "Creating connectivity graphs. Layer %1")
                .arg(layer->layerNumber)))
      return false;
    cLayerConnectivity& graph = layer->connectivity;
    const std::vector<cConnectivityVertex*> at =
        BgaGridPlacePoints(graph, points, transformation, rows, columns);
    // Matches the order of points: with 9 rows, row 2 of column 3 is at 3 * 9 + 2 = 29.
    const auto vertex = [&](int32_t i, int32_t j) { return at[size_t(j) * size_t(rows) + size_t(i)]; };
    const auto link = [&](cConnectivityVertex* a, cConnectivityVertex* b) {
      AddConnectivityEdge(graph, a->x, a->y, b->x, b->y, a, b);
    };
    // Rows 0 and rows - 1 are left out here, and the outer columns in the next loop. Thus ring
    // points are not linked to each other: each has one edge leading inward, and the four corners
    // have none.
    for (int32_t i = 1; i <= rows - 2; ++i)
      for (int32_t j = 0; j <= columns - 2; ++j)
        link(vertex(i, j), vertex(i, j + 1));
    for (int32_t j = 1; j <= columns - 2; ++j)
      for (int32_t i = 0; i <= rows - 2; ++i)
        link(vertex(i, j), vertex(i + 1, j));
    // The diagonals stay within the inner points, so a wire can reach the ring only straight
    // across the border.
    for (int32_t j = 1; j <= columns - 3; ++j)
      for (int32_t i = 1; i <= rows - 3; ++i)
        link(vertex(i, j), vertex(i + 1, j + 1));
    for (int32_t j = 2; j <= columns - 2; ++j)
      for (int32_t i = 1; i <= rows - 3; ++i)
        link(vertex(i, j), vertex(i + 1, j - 1));
    SetGridFlags(graph, 1);
    // Every edge starts open; the pad and ring loops below close some of them, so this must come
    // first.
    for (cConnectivityEdge* edge : graph.edges)
      edge->Capacity = 1;

    for (BgaPadRecord* pad : job.bgaPads) {
      if (pad->layer != layer)
        continue;
      cConnectivityVertex* padVertex = FindNearestVertex(graph, pad->x, pad->y, 12);
      if (padVertex == nullptr)
        continue;
      const int32_t i = padVertex->index1, j = padVertex->index2;
      const bool routed =
          pad->signal != nullptr && pad->signal->signal != nullptr && pad->signal->signal->keep == 0;
      // Row 1, column 1 and their opposites hold the outermost pads, as row and column 0 are the
      // ring. Such pads are blocked even when their signal is to be routed, and so are pads
      // without a signal or with one marked keep.
      const bool outermost = i == 1 || i == rows - 2 || j == 1 || j == columns - 2;
      if (routed && !outermost) {
        if (pad->smdContact != nullptr && pad->smdContact->point != nullptr) {
          // This link is what later joins the signal part's terminal to the grid in
          // BuildBgaRouterGraph.
          pad->smdContact->point->vertex = padVertex;
          padVertex->isContact = 1;
          SetBgaFlagOfSmdContact(*pad->signal, pad->smdContact);
        }
        continue;
      }
      BgaGridBlockVertex(padVertex);
    }

    int index = 0;
    for (cConnectivityVertex* ringVertex : graph.vertices) {
      if (index % kBgaGridPollInterval == 0) {
        job.ReportProgress(graph.vertices.size(), index);
        if (!job.PollStop())
          return false;
      }
      ++index;
      const int32_t i = ringVertex->index1, j = ringVertex->index2;
      if (!BgaGridOnRing(i, j, rows, columns))
        continue;
      // Corners have no edges and could not serve as an exit, so they are closed.
      if ((i == 0 || i == rows - 1) && (j == 0 || j == columns - 1)) {
        ringVertex->flags = 0;
        continue;
      }
      if (ringVertex->edges.size() != 1)
        continue;
      cConnectivityEdge* edge = ringVertex->edges.front();
      if (EdgeBlocked(*layer, nullptr, *edge, width, clearance)) {
        ringVertex->flags = 0;
        edge->Capacity = 0;
      } else {
        // Exits of all layers gather in one list; the layer of each is found again through its
        // vertex's graph.
        exits.append(ringVertex);
      }
    }
  }

  for (cLayerPair* pair : job.layerPairs) {
    if (!job.PollStop())
      return false;
    const std::vector<cConnectivityVertex*> at =
        BgaGridPlacePoints(pair->viaGrid, points, transformation, rows, columns);
    for (cConnectivityVertex* site : at) {
      const int32_t i = site->index1, j = site->index2;
      // Only sites inside the margins chosen by CheckWireBetweenPads admit ordinary vias. The flag
      // works as a bit mask: 1 admits ordinary vias, 2 micro vias, 0 none.
      site->flags = job.viaMarginLeft < j && j < columns - job.viaMarginRight && job.viaMarginTop < i &&
                            i < rows - job.viaMarginBottom
                        ? 1
                        : 0;
    }
  }

  for (const BgaPadRecord* pad : job.bgaPads) {
    if (!job.PollStop())
      return false;
    for (cLayerPair* pair : job.layerPairs) {
      cConnectivityVertex* site = FindNearestVertex(pair->viaGrid, pad->x, pad->y, 12);
      if (site == nullptr)
        continue;
      // An ordinary via is refused in a pad only on pairs that touch the pad's layer. With micro
      // vias enabled the value 2 overrides this, and also the margins, so pad sites then take
      // micro vias alone.
      if (pad->layer == pair->firstLayer || pad->layer == pair->secondLayer)
        site->flags = 0;
      // A micro via may stand in a pad, on every pair.
      if (job.microVias)
        site->flags = 2;
    }
  }
  return true;
}

bool BuildBgaRouterGraph(cAutoBGAMain& job, const QList<cRouterSignal*>& bgaSignals,
                         const QList<cConnectivityVertex*>& exits)
{
  cBGARouterGraph& graph = job.routerGraph;
  ClearRouterGraph(job);

  // Router edges need the router vertices of both ends, so a layer's vertices are made before its
  // edges. Testing both flags ensures that neither end is without one.
  for (cRouterLayer* layer : job.layers) {
    cLayerConnectivity& grid = layer->connectivity;
    for (cConnectivityVertex* vertex : grid.vertices)
      if (vertex->flags != 0)
        vertex->routerVertex = graph.AddRouterVertex(vertex, nullptr);
    for (cConnectivityEdge* edge : grid.edges) {
      if (edge->Capacity == 0 || edge->vertex1->flags == 0 || edge->vertex2->flags == 0)
        continue;
      cRouterEdge* routerEdge = graph.AddRouterEdge(edge->vertex1->routerVertex, edge->vertex2->routerVertex);
      routerEdge->chain.push_back(edge);
      routerEdge->length = std::hypot(double(edge->x2) - edge->x1, double(edge->y2) - edge->y1);
    }
  }

  // Vias look up the router vertices of their landings, so the layers have to be finished first.
  AddBgaViaVertices(job);

  // One contact point per exit, shared by the escape parts of all signals: the first
  // signal finds or makes them, the others take the same.
  QList<cContactPoint*> exitPoints;
  bool exitPointsFound = false;
  for (cRouterSignal* signal : bgaSignals) {
    // Each signal gets an extra part standing for the outside, so that escaping means connecting
    // its pads to this part.
    auto* escape = new cSignalPart(nullptr);
    escape->bgaFlag = 1;
    escape->escapeFlag = 1;
    signal->parts.append(escape);
    if (!exitPointsFound) {
      for (cConnectivityVertex* exit : exits) {
        cRouterLayer* layer = exit->graph != nullptr ? exit->graph->layer : nullptr;
        if (layer == nullptr)
          continue;
        cContactPoint* point = FindOrAddContactPoint(*layer, exit->x, exit->y);
        point->vertex = exit;
        exitPoints.append(point);
      }
      exitPointsFound = true;
    }
    escape->contactPoints.append(exitPoints);
  }

  for (cRouterSignal* signal : bgaSignals) {
    for (cSignalPart* part : signal->parts) {
      if (part->bgaFlag == 0)
        continue;
      // The terminal stands for the whole part and has no grid position; its edges lead to every
      // grid vertex where the part may be entered.
      cRouterVertex* terminal = graph.AddRouterVertex(nullptr, part);
      part->terminalRouterVertex = terminal;
      for (const cContactPoint* point : part->contactPoints) {
        // Contact points that are off the grid, or whose vertex was closed, get no edge.
        if (point->vertex == nullptr || point->vertex->routerVertex == nullptr)
          continue;
        cRouterEdge* edge = graph.AddRouterEdge(terminal, point->vertex->routerVertex);
        if (part->escapeFlag != 0)
          edge->length = 1;
      }
    }
  }
  return true;
}

void AddBgaViaVertices(cAutoBGAMain& job)
{
  int32_t rows = 0, columns = 0;
  for (const cLayerPair* pair : job.layerPairs) {
    // The maximum covers grids of different sizes; without layer pairs both counts stay 0 and no
    // via is made.
    rows = std::max(rows, pair->viaGrid.rowCount);
    columns = std::max(columns, pair->viaGrid.columnCount);
  }
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      for (cBgaViaType* type : job.viaTypes)
        AddBgaViaSite(job, r, c, *type);
}

// Adds a via of the type only if every layer has an open landing and every pair admits it. All
// checks come before the first change, so a false leaves the graph as it was.
bool AddBgaViaSite(cAutoBGAMain& job, int32_t row, int32_t column, cBgaViaType& type)
{
  std::vector<cRouterVertex*> landings;
  for (const cRouterLayer* layer : type.layers) {
    const cConnectivityVertex* vertex = BgaGridVertex(layer->connectivity, row, column);
    if (vertex == nullptr || vertex->flags == 0 || vertex->routerVertex == nullptr)
      return false;
    landings.push_back(vertex->routerVertex);
  }
  const int32_t admits = type.microVia != 0 ? 2 : 1;
  for (const cLayerPair* pair : type.layerPairs) {
    const cConnectivityVertex* site = BgaGridVertex(pair->viaGrid, row, column);
    if (site == nullptr || (site->flags & admits) == 0)
      return false;
  }
  if (landings.empty())
    return false;
  const cConnectivityVertex* at = landings.front()->connectivityVertex;
  cViaRouterVertex* via = job.routerGraph.AddViaVertex(&type, row, column, at->x, at->y);
  // Passing through a via uses two of these edges, hence the half. With a half pitch of 400 and a
  // cost factor of 3, each edge is 600 long and the passage costs 1200.
  const double length = double(std::max(job.halfPitchX, job.halfPitchY)) * type.costFactor * 0.5;
  for (cRouterVertex* landing : landings) {
    cRouterEdge* edge = job.routerGraph.AddRouterEdge(via, landing);
    edge->length = length;
    // The mark by which WorkEdgeBox recognises a via edge and covers its landings instead of a
    // wire.
    edge->viaEdge = 1;
  }
  return true;
}
