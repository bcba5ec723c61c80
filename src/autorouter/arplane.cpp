#include "autorouter/arplane.h"

#include "autorouter/armain.h"
#include "autorouter/armatrix.h"
#include "autorouter/arraster.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "checks/dfvias.h"
#include "geometry/contour.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

uint32_t PackCell(int x, int y, int layer)
{
  return uint32_t(x) | (uint32_t(y) << 14) | (uint32_t(layer) << 28);
}

void UnpackCell(uint32_t cell, int& x, int& y, int& layer)
{
  x = int(cell & 0x3FFF);
  y = int((cell >> 14) & 0x3FFF);
  layer = int(cell >> 28);
}

// The largest via the job places, on any of its layers.
int32_t PlaneViaSize(const cAutoMain& job)
{
  int32_t size = 0;
  for (int l = 0; l <= job.LastRouterLayer() && l < 16; ++l)
    size = std::max(size, job.paint.viaSize[l]);
  return size;
}

// Erodes a box of 0/1 cells by reach cells along one axis: a cell stays only when every
// cell within reach of it on its line is set; the cells beyond the box are not.
void ErodeLines(std::vector<uint8_t>& cells, int columns, int rows, int reach, bool alongRows)
{
  const int lines = alongRows ? rows : columns, length = alongRows ? columns : rows;
  std::vector<int> before(size_t(length), 0);
  for (int i = 0; i < lines; ++i) {
    auto at = [&](int k) -> uint8_t& {
      return alongRows ? cells[size_t(i) * size_t(columns) + size_t(k)]
                       : cells[size_t(k) * size_t(columns) + size_t(i)];
    };
    // The set cells in a row up to each cell, from the start and then from the end.
    int run = 0;
    for (int k = 0; k < length; ++k) {
      run = at(k) ? run + 1 : 0;
      before[size_t(k)] = run;
    }
    run = 0;
    for (int k = length - 1; k >= 0; --k) {
      run = at(k) ? run + 1 : 0;
      at(k) = uint8_t(before[size_t(k)] > reach && run > reach);
    }
  }
}

// The cells of the plane's fill whose via keeps inside it, for the job's via size.
void FindInside(cAutoMain& job, const tArPolygon& plane, tArPlaneTargets::tEntry& entry)
{
  const int32_t viaSize = PlaneViaSize(job);
  if (entry.viaSize == viaSize)
    return;
  entry.viaSize = viaSize;
  entry.inside.clear();
  entry.columns = entry.rows = 0;
  int32_t minX, minY, maxX, maxY;
  const double grid = job.WorkingRecord().RoutingGrid;
  if (!plane.contour || grid <= 0 || !plane.contour->GetBounds(minX, minY, maxX, maxY, true))
    return;
  entry.x1 = std::max(0, job.GridCellOf(minX, job.GridOriginX()) - 1);
  entry.y1 = std::max(0, job.GridCellOf(minY, job.GridOriginY()) - 1);
  const int x2 = std::min(job.matrix.MaxX(), job.GridCellOf(maxX, job.GridOriginX()) + 1);
  const int y2 = std::min(job.matrix.MaxY(), job.GridCellOf(maxY, job.GridOriginY()) + 1);
  if (x2 < entry.x1 || y2 < entry.y1)
    return;
  entry.columns = x2 - entry.x1 + 1;
  entry.rows = y2 - entry.y1 + 1;
  entry.inside.assign(size_t(entry.columns) * size_t(entry.rows), 0);
  cPolygonAutoRouter(job, plane.contour).ForEachCell([&](int column, int row) {
    if (column >= entry.x1 && column <= x2 && row >= entry.y1 && row <= y2)
      entry.inside[size_t(row - entry.y1) * size_t(entry.columns) + size_t(column - entry.x1)] = 1;
  });
  // The via's copper keeps inside the fill, which keeps its distance from the other
  // copper of the plane's layer, copper the matrix of the routed layers does not hold.
  const int reach = int(std::ceil(double(viaSize) / 2 / grid));
  ErodeLines(entry.inside, entry.columns, entry.rows, reach, true);
  ErodeLines(entry.inside, entry.columns, entry.rows, reach, false);
}

// The cells painted as the plane's via ends: a via there keeps clear of everything the
// matrix holds on each layer it stands on.
void FindViaCells(cAutoMain& job, const tArPolygon& plane, tArPlaneTargets::tEntry& entry)
{
  entry.cells.clear();
  const cArMatrix& m = job.matrix;
  for (int layer = 0; layer < m.Layers() && layer <= job.LastRouterLayer(); ++layer) {
    int first = 0, last = 0;
    if (!PlaneViaSpan(job, plane, layer, first, last))
      continue;
    for (int row = 0; row < entry.rows; ++row)
      for (int column = 0; column < entry.columns; ++column) {
        if (!entry.inside[size_t(row) * size_t(entry.columns) + size_t(column)])
          continue;
        const int x = entry.x1 + column, y = entry.y1 + row;
        if (!m.Contains(x, y, layer) || (m.GetCell(x, y, layer) & (kArWireCount | kArViaCount | kArViaMark)))
          continue;
        bool free = true;
        for (int l = first; l <= last && free; ++l)
          free = m.Contains(x, y, l) && !(m.GetCell(x, y, l) & (kArViaCount | kArViaMark));
        if (free)
          entry.cells.push_back(PackCell(x, y, layer));
      }
  }
  std::sort(entry.cells.begin(), entry.cells.end());
}

// The cells once more in a mode of the painter, one layer at a time.
void PaintCells(cAutoMain& job, const std::vector<uint32_t>& cells, int mode)
{
  tArPaintContext& p = job.paint;
  const tArPaintContext saved = p;
  p.mode = mode;
  p.tracks = false;
  p.terminalCore = false;
  p.layerCount = 1;
  for (uint32_t cell : cells) {
    int x, y, layer;
    UnpackCell(cell, x, y, layer);
    p.layers[0] = uint8_t(layer);
    job.PaintCell(x, y, 0);
  }
  const bool startPainted = p.startPainted, targetPainted = p.targetPainted, seedRefused = p.seedRefused;
  p = saved;
  p.startPainted = startPainted;
  p.targetPainted = targetPainted;
  p.seedRefused = seedRefused;
}

} // namespace

bool PlaneViaSpan(const cAutoMain& job, const tArPolygon& plane, int layer, int& first, int& last)
{
  const int boardLayer = plane.planeLayer;
  const int highest = job.LastRouterLayer();
  if (layer < 0 || layer > highest || highest > 15)
    return false;
  int best = -1;
  const cViaSpanTable& table = job.ViaSpanTable();
  for (int other = 0; other <= highest; ++other) {
    if (other == layer)
      continue;
    for (int entry = 0; entry < 16; ++entry) {
      const cViaSpan span = table.spanLists[layer][other][entry];
      if (!IsValidViaSpan(span))
        break;
      const int f = span & 0x0F, g = span >> 4;
      if (g > highest || job.LayerOrder()[f] > boardLayer || job.LayerOrder()[g] < boardLayer)
        continue;
      if (best < 0 || g - f < best) {
        best = g - f;
        first = f;
        last = g;
      }
    }
  }
  return best >= 0;
}

bool PlaneReachable(const cAutoMain& job, int boardLayer)
{
  tArPolygon plane{};
  plane.planeLayer = uint8_t(boardLayer);
  int first = 0, last = 0;
  for (int layer = 0; layer <= job.LastRouterLayer(); ++layer)
    if (PlaneViaSpan(job, plane, layer, first, last))
      return true;
  return false;
}

void PaintPlaneRecord(cAutoMain& job, const tArPolygon& plane)
{
  tArPaintContext& p = job.paint;
  tArPlaneTargets& planes = job.planeTargets;
  switch (p.mode) {
  case 1:
  case 2: {
    tArPlaneTargets::tEntry& entry = planes.entries[&plane];
    if (p.adding) {
      if (entry.painted == 0) {
        planes.pending.push_back(&plane);
        planes.pendingModes.push_back(p.mode);
        return;
      }
      ++entry.painted;
    } else {
      if (entry.painted == 0)
        return;
      --entry.painted;
    }
    PaintCells(job, entry.cells, p.mode);
    break;
  }
  case 3: {
    const auto found = planes.entries.find(&plane);
    if (found != planes.entries.end() && found->second.painted > 0)
      PaintCells(job, found->second.cells, 3);
    break;
  }
  case 4: {
    const auto found = planes.entries.find(&plane);
    if (p.hit || found == planes.entries.end())
      return;
    if (std::binary_search(found->second.cells.begin(), found->second.cells.end(),
                           PackCell(p.hitX, p.hitY, p.hitLayer))) {
      p.hit = true;
      p.hitPlane = &plane;
    }
    break;
  }
  default:
    // No obstacle to anything: the plane is poured again around what the job lays.
    break;
  }
}

void PaintPendingPlanes(cAutoMain& job)
{
  tArPlaneTargets& planes = job.planeTargets;
  // Every cell is chosen before any is painted: the painted ones are no keep-out of the
  // plane's own vias on the other layers.
  for (const tArPolygon* plane : planes.pending) {
    tArPlaneTargets::tEntry& entry = planes.entries[plane];
    FindInside(job, *plane, entry);
    FindViaCells(job, *plane, entry);
  }
  for (size_t i = 0; i < planes.pending.size(); ++i) {
    tArPlaneTargets::tEntry& entry = planes.entries[planes.pending[i]];
    entry.painted = 1;
    PaintCells(job, entry.cells, planes.pendingModes[i]);
  }
  planes.pending.clear();
  planes.pendingModes.clear();
}

void AddPlaneVia(cAutoMain& job, tSegment& path, int x, int y, int layer, const tArPolygon& plane)
{
  int first = 0, last = 0;
  if (!PlaneViaSpan(job, plane, layer, first, last))
    return;
  const double grid = job.WorkingRecord().RoutingGrid;
  const int32_t cx = int32_t(std::trunc(x * grid + 0.5)) - job.GridOriginX();
  const int32_t cy = int32_t(std::trunc(y * grid + 0.5)) - job.GridOriginY();
  // A via of the path that ends there and passes the plane's layer already reaches it.
  for (const tVia* via = path.vias; via; via = via->next)
    if (via->x == cx && via->y == cy && via->firstLayer < 16 && via->lastLayer < 16 &&
        job.LayerOrder()[via->firstLayer] <= plane.planeLayer && job.LayerOrder()[via->lastLayer] >= plane.planeLayer)
      return;
  tVia* via = AddVia(job, path, cx, cy, job.classViaDiameter1, job.classViaDiameter2, job.classDrill, first, last,
                     uint32_t(job.WorkingRecord().tpViaShape));
  if (!via)
    return;
  ViaPlaced(job);
  QMutexLocker lock(job.Mutex());
  job.DrawLayoutVia(*via, 0);
}

void ForgetPlanePaintings(cAutoMain& job)
{
  for (auto& entry : job.planeTargets.entries)
    entry.second.painted = 0;
  job.planeTargets.pending.clear();
  job.planeTargets.pendingModes.clear();
}
