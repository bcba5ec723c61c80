// The painter's operation on one cell: what a cell that an outline covers becomes, by
// the paint mode and the run it lies in (0 the object, 1 the ring vias keep clear of,
// 10 a corner that diagonal steps may not cross).
#include "autorouter/arpaint.h"

#include "autorouter/armain.h"
#include "autorouter/arraster.h"
#include "autorouter/arrepaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "autorouter/arwave.h"
#include "checks/designrules.h"
#include "geometry/contour.h"
#include "geometry/shapes.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

void cAutoMain::PaintCell(int x, int y, int type)
{
  if (tArPaintLog* log = repaintRecords.log) {
    log->Cell(x, y, type);
    if (log->dry)
      return;
  }
  if (x < 0 || y < 0 || x > matrix.MaxX() || y > matrix.MaxY())
    return;
  if (type == 0 && paint.terminalCore) {
    // Only the cells next to a terminal's centre become terminal cells.
    const double grid = WorkingRecord().RoutingGrid;
    const int32_t cx = int32_t(std::trunc(x * grid + 0.5)) - GridOriginX();
    const int32_t cy = int32_t(std::trunc(y * grid + 0.5)) - GridOriginY();
    if (std::fabs(double(cx) - paint.coreX) >= grid || std::fabs(double(cy) - paint.coreY) >= grid)
      type = 1;
    else
      paint.corePainted = true;
  }
  if (!matrix.Reach(x, y))
    return;
  matrix.paintedX1 = std::min<int16_t>(matrix.paintedX1, int16_t(x));
  matrix.paintedY1 = std::min<int16_t>(matrix.paintedY1, int16_t(y));
  matrix.paintedX2 = std::max<int16_t>(matrix.paintedX2, int16_t(x));
  matrix.paintedY2 = std::max<int16_t>(matrix.paintedY2, int16_t(y));
  const int layers = matrix.Layers();
  auto forListed = [&](auto change) {
    for (int i = 0; i < paint.layerCount; ++i)
      if (paint.layers[i] < layers)
        change(int(paint.layers[i]));
  };
  if (type == 1) {
    if (paint.mode == 5) {
      for (int l = 0; l < layers; ++l)
        matrix.MarkViaCell(x, y, l);
    } else if (paint.mode == 0 || ((paint.mode == 1 || paint.mode == 2) && !paint.tracks)) {
      forListed([&](int l) { matrix.MarkViaCell(x, y, l); });
    }
    return;
  }
  if (type == 10) {
    forListed([&](int l) { matrix.MarkViaCell(x, y, l); });
    return;
  }
  if (type != 0)
    return;
  const tArPassParams& work = WorkingRecord();
  switch (paint.mode) {
  case 0:
    forListed([&](int l) { matrix.MarkCell(x, y, l); });
    break;
  case 1:
  case 2:
    forListed([&](int l) {
      if (paint.tracks)
        matrix.MarkWireCell(x, y, l);
      else
        matrix.MarkCell(x, y, l);
      if (paint.mode == 1 && paint.adding) {
        paint.startPainted = true;
        if (SearchSet() && !QueueSeed(*this, x, y, l))
          paint.seedRefused = true;
      }
    });
    break;
  case 3:
    paint.targetPainted = true;
    forListed([&](int l) { matrix.PromoteTerminal(x, y, l); });
    break;
  case 4:
    if (!paint.hit && x == paint.hitX && y == paint.hitY)
      forListed([&](int l) {
        if (l == paint.hitLayer)
          paint.hit = true;
      });
    break;
  case 5:
    for (int l = 0; l < layers; ++l)
      matrix.MarkViaCell(x, y, l);
    break;
  case 6:
    forListed([&](int l) { matrix.AddCost(x, y, l, paint.adding ? work.cfAvoid : -work.cfAvoid); });
    break;
  case 7:
    forListed([&](int l) { matrix.AddCost(x, y, l, paint.adding ? work.cfPolygon : -work.cfPolygon); });
    break;
  default:
    break;
  }
}

void cAutoMain::PaintCostCell(int x, int y)
{
  if (tArPaintLog* log = repaintRecords.log) {
    log->Cell(x, y, tArPaintLog::kArCostCell);
    if (log->dry)
      return;
    repaintRecords.log = nullptr;
    PaintCostCell(x, y);
    repaintRecords.log = log;
    return;
  }
  if (paint.mode != 0) {
    PaintCell(x, y, 0);
    return;
  }
  if (paint.layerCount > 0) {
    const int32_t impact = WorkingRecord().cfPolygon;
    matrix.AddCost(x, y, paint.layers[0], paint.adding ? impact : -impact);
  }
}

// ---- the objects of the layout

namespace {

constexpr int32_t kPaintShapeSquare = 0;
constexpr int32_t kPaintShapeOctagon = 2;
constexpr int32_t kPaintShapeLong = 3;
constexpr int32_t kPaintShapeOffset = 4;
// Records of one outline store: two contours and their terminator.
constexpr int32_t kPaintStoreRecords = 8192;

double PaintGrid(const cAutoMain& job)
{
  return job.WorkingRecord().RoutingGrid;
}

// The cell a board coordinate lies in.
int PaintCellOf(const cAutoMain& job, int32_t v, int32_t origin)
{
  return job.GridCellOf(v, origin);
}

int32_t PaintCentre(const cAutoMain& job, int index, int32_t origin)
{
  return int32_t(std::trunc(index * PaintGrid(job) + 0.5)) - origin;
}

void PaintLayersFrom(cAutoMain& job, int first, int last)
{
  job.paint.layerCount = 0;
  for (int l = first; l <= last && l < 16; ++l)
    job.paint.layers[job.paint.layerCount++] = uint8_t(l);
}

void PaintOneLayer(cAutoMain& job, int layer)
{
  job.paint.layerCount = 1;
  job.paint.layers[0] = uint8_t(layer);
}

// One contour of an object grown by a distance; returns the terminator after it.
using tOutline = std::function<cContour*(cContour* at, int32_t grow)>;

// The painting of a record: cells of tiles the clip leaves out are passed by, as the
// painter's cell operation would change nothing there.
void ReplayOutlineCells(cAutoMain& job, const cArOutlineCells::tRun* runs, size_t count)
{
  cArMatrix& matrix = job.matrix;
  tArPaintContext& paint = job.paint;
  // An obstacle's cells, with nothing recorded and no terminal's core to find, are what
  // the cell operation makes of them one by one: the box grows by the cells written and
  // each cell gets the marks of its run type on the listed layers. Every writable span
  // of a run is done in one go.
  if (paint.mode == 0 && !paint.terminalCore && !job.repaintRecords.log && !matrix.Recording()) {
    const uint8_t* clip = matrix.PaintClip();
    const int maxX = matrix.MaxX(), maxY = matrix.MaxY();
    for (size_t r = 0; r < count; ++r) {
      const cArOutlineCells::tRun& run = runs[r];
      if (run.y < 0 || run.y > maxY)
        continue;
      const int first = std::max(0, int(run.x)), last = std::min(maxX, int(run.x) + int(run.count) - 1);
      const uint8_t marks = run.kind == 0 ? uint8_t(kArWireMark | kArViaMark)
                            : run.kind == 1 || run.kind == 10 ? kArViaMark
                                                              : uint8_t(0);
      for (int x1 = first; x1 <= last;) {
        int x2 = last;
        if (clip) {
          x2 = std::min(last, x1 | (kArTileSize - 1));
          if (!clip[matrix.TileOf(x1, run.y)]) {
            x1 = x2 + 1;
            continue;
          }
        }
        matrix.paintedX1 = std::min<int16_t>(matrix.paintedX1, int16_t(x1));
        matrix.paintedY1 = std::min<int16_t>(matrix.paintedY1, int16_t(run.y));
        matrix.paintedX2 = std::max<int16_t>(matrix.paintedX2, int16_t(x2));
        matrix.paintedY2 = std::max<int16_t>(matrix.paintedY2, int16_t(run.y));
        if (marks)
          matrix.MarkRun(x1, x2, run.y, paint.layers, paint.layerCount, marks);
        x1 = x2 + 1;
      }
    }
    return;
  }
  const bool clipped = !matrix.Unclipped();
  for (size_t r = 0; r < count; ++r) {
    const cArOutlineCells::tRun& run = runs[r];
    const int end = run.x + int(run.count);
    for (int x = run.x; x < end; ++x) {
      if (clipped && job.matrix.ClipsOut(x, run.y)) {
        x |= kArTileSize - 1;
        continue;
      }
      job.PaintCell(x, run.y, run.kind);
    }
  }
}

// The wire keep-out grown by first and the via keep-out by second into the cells: in
// the diagonal pass only the first, with the corner marks. The outline of the shape is
// rasterised, or painted from the record of an earlier rasterising of the same shape in
// the same way. A rasterising under a clip leaves out the lines that reach no writable
// tile, so it is recorded dry, without the clip, and then painted from its record. As it
// is rasterised: a shape without a record's key (a polygon's edge), the outlines of a
// polygon whose painting is being recorded (its cells go into that record), a search's
// source being put in (the order of its cells is the order of the search's seeds), and
// a terminal's pad under a clip (every cell of a line that is painted takes part in
// finding the terminal's cell).
void PaintOutlines(cAutoMain& job, const tOutline& outline, int32_t first, int32_t second, bool onlyFirst,
                   const tArOutlineShape& shape)
{
  ArPaintStep(job.repaintRecords, job.matrix, [&] {
    tArRepaintRecords& records = job.repaintRecords;
    cArMatrix& matrix = job.matrix;
    cArOutlineCells& cells = job.outlineCells;
    const bool diagonal = job.paint.passKind == 4;
    const bool secondToo = !diagonal && !onlyFirst && second != first;
    auto rasterise = [&] {
      tContourList store(NewContour(kPaintStoreRecords));
      if (!store)
        return;
      cContour* at = outline(store.get(), first);
      if (diagonal) {
        MarkContourCorners(job, store.get());
        return;
      }
      if (secondToo)
        outline(at, second);
      FillContoursInGrid(job, store.get());
    };
    const bool clipped = !matrix.Unclipped();
    if (shape.count == 0 || !job.keepOutlineCells || records.log || (job.paint.mode == 1 && job.paint.adding) ||
        (clipped && job.paint.terminalCore)) {
      ++cells.unrecorded;
      rasterise();
      return;
    }
    cArOutlineCells::tFrame frame;
    frame.grid = PaintGrid(job);
    frame.originX = job.GridOriginX();
    frame.originY = job.GridOriginY();
    frame.margin = job.GridMargin();
    frame.maxX = matrix.MaxX();
    frame.maxY = matrix.MaxY();
    cells.UseFrame(frame);
    // The shape, the contours made of it and how they are rasterised: the corner marks of
    // the diagonal pass, or the fill, whose runs without a cell centre depend on whether
    // the mode paints obstacles.
    int32_t key[16];
    size_t words = 0;
    for (int i = 0; i < shape.count; ++i)
      key[words++] = shape.words[i];
    key[words++] = first;
    key[words++] = secondToo ? second : first;
    key[words++] = diagonal ? 2 : job.paint.mode == 0 ? 0 : 1;
    size_t count = 0;
    if (const cArOutlineCells::tRun* found = cells.Find(key, words, count)) {
      ++cells.replayed;
      ReplayOutlineCells(job, found, count);
      return;
    }
    tArPaintLog& log = cells.scratch;
    log.runs.clear();
    log.stepStart.clear();
    log.stepMode.clear();
    log.mode = nullptr;
    log.incomplete = false;
    log.dry = clipped;
    log.maxX = matrix.MaxX();
    log.maxY = matrix.MaxY();
    log.BeginStep();
    const uint8_t* clip = clipped ? matrix.SuspendClip() : nullptr;
    records.log = &log;
    rasterise();
    records.log = nullptr;
    if (clipped)
      matrix.ResumeClip(clip);
    log.dry = false;
    ++cells.recorded;
    if (!clipped) {
      cells.Keep(key, words, log.runs);
      return;
    }
    if (cells.Keep(key, words, log.runs)) {
      size_t kept = 0;
      const cArOutlineCells::tRun* runs = cells.Find(key, words, kept);
      ReplayOutlineCells(job, runs, kept);
      return;
    }
    // Not kept: painted from the log, in the order it was handed on.
    for (const tArPaintLog::tRun& run : log.runs) {
      const int dx = run.along == 1 ? 1 : 0, dy = run.along == 2 ? 1 : 0;
      for (int k = 0; k < int(run.count); ++k)
        job.PaintCell(run.x + k * dx, run.y + k * dy, run.kind);
    }
  });
}

// The wire keep-out growth: without clearance while start, target, restricts and hit
// tests are painted, always with it in the diagonal pass.
int32_t WireGrowth(const cAutoMain& job, int32_t clearance)
{
  const int32_t w = job.WorkingRecord().wireWidth;
  if (job.paint.noClearance && job.paint.passKind != 4)
    return 0;
  return w / 2 + clearance;
}

bool HitTestMode(const cAutoMain& job)
{
  return job.paint.mode == 4;
}

void NoteHit(cAutoMain& job, int32_t x, int32_t y)
{
  job.paint.hitPositionX = x;
  job.paint.hitPositionY = y;
}

int32_t NearestOnLine(int32_t a, int32_t b, double t)
{
  return int32_t(std::lround(a + (double(b) - a) * t));
}

void NoteWireHit(cAutoMain& job, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  const int32_t px = PaintCentre(job, job.paint.hitX, job.GridOriginX());
  const int32_t py = PaintCentre(job, job.paint.hitY, job.GridOriginY());
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((px - x1) * dx + (py - y1) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  NoteHit(job, NearestOnLine(x1, x2, t), NearestOnLine(y1, y2, t));
}

void PaintPadRecord(cAutoMain& job, const tPad& pad, bool singleSegment)
{
  const tArPassParams& w = job.WorkingRecord();
  const int last = job.LastRouterLayer();
  const cRotation rotation(uint16_t(pad.angle));
  for (int from = 0; from <= last;) {
    const int32_t d = PadDiameterOnLayer(job, pad, from);
    const int32_t shape = PadShapeOnLayer(job, pad, from);
    const int32_t via = job.paint.viaSize[from];
    int to = from;
    while (to + 1 <= last && PadDiameterOnLayer(job, pad, to + 1) == d &&
           PadShapeOnLayer(job, pad, to + 1) == shape && job.paint.viaSize[to + 1] == via)
      ++to;
    PaintLayersFrom(job, from, to);
    const int32_t withClearance = w.wireWidth / 2 + job.paint.wireToPad;
    const int32_t first = WireGrowth(job, job.paint.wireToPad);
    const int32_t second = std::max(withClearance, via / 2 + job.paint.padToVia);
    const int32_t elongation = job.designRules && (shape == kPaintShapeLong || shape == kPaintShapeOffset)
                                   ? job.designRules->GetPadElongation(shape, d)
                                   : 0;
    PaintOutlines(
        job,
        [&](cContour* at, int32_t grow) {
          if (shape == kPaintShapeSquare)
            return at->SetTransformedShape(pad.x, pad.y, d, d, grow, 0, cTransformation(rotation, 0, 0),
                                           tmFine);
          if (shape == kPaintShapeOctagon)
            return at->SetPadShape(pad.x, pad.y, d, grow, rotation, tmFine, 0);
          if (elongation != 0) {
            const tPoint reach = cTransformation(rotation, 0, 0).TransformPoint(tPoint(elongation / 2, 0));
            if (shape == kPaintShapeOffset)
              return at->SetRoundedLine(pad.x, pad.y, pad.x + 2 * reach.x, pad.y + 2 * reach.y, d + 2 * grow,
                                        tmFine);
            return at->SetRoundedLine(pad.x - reach.x, pad.y - reach.y, pad.x + reach.x, pad.y + reach.y,
                                      d + 2 * grow, tmFine);
          }
          return at->SetCircle(pad.x, pad.y, d + 2 * grow, tmFine);
        },
        first, second, false,
        tArOutlineShape(tArOutlineShape::pad, {shape, pad.x, pad.y, d, int32_t(pad.angle), elongation}));
    if (HitTestMode(job) && job.paint.hit) {
      NoteHit(job, pad.x, pad.y);
      return;
    }
    if (job.paint.passKind != 4 && (pad.angle & 0x0FFF) == 0 && job.paint.mode <= 2)
      PaintImpact(job, pad.x, pad.y, d + 2 * withClearance, d + 2 * withClearance, 0, false);
    (void)singleSegment;
    from = to + 1;
  }
}

// The long side of an SMD as a preferred-direction code; 0 for other rotations.
int SmdDirection(const tSmd& smd, bool& diagonal)
{
  const int angle = smd.angle & 0x0FFF;
  diagonal = false;
  const bool wide = smd.dx > smd.dy, tall = smd.dy > smd.dx;
  if (!wide && !tall)
    return 0;
  switch (angle) {
  case 0:
  case 2048:
    return wide ? 10 : 8;
  case 1024:
  case 3072:
    return wide ? 8 : 10;
  case 512:
  case 2560:
    diagonal = true;
    return wide ? 12 : 14;
  case 1536:
  case 3584:
    diagonal = true;
    return wide ? 14 : 12;
  default:
    return 0;
  }
}

void PaintSmdRecord(cAutoMain& job, const tSmd& smd)
{
  const tArPassParams& w = job.WorkingRecord();
  PaintOneLayer(job, smd.layer);
  const int32_t via = job.paint.viaSize[smd.layer & 15];
  const int32_t withClearance = w.wireWidth / 2 + job.paint.wireToPad;
  const int32_t first = WireGrowth(job, job.paint.wireToPad);
  const int32_t second = std::max(withClearance, via / 2 + job.paint.padToVia);
  const cTransformation turn(cRotation(uint16_t(smd.angle)), 0, 0);
  PaintOutlines(
      job,
      [&](cContour* at, int32_t grow) {
        return at->SetTransformedShape(smd.x, smd.y, smd.dx, smd.dy, grow, smd.roundness, turn, tmFine);
      },
      first, second, false,
      tArOutlineShape(tArOutlineShape::smd,
                      {smd.x, smd.y, smd.dx, smd.dy, int32_t(smd.roundness), int32_t(smd.angle)}));
  if (HitTestMode(job)) {
    if (job.paint.hit)
      NoteHit(job, smd.x, smd.y);
    return;
  }
  bool diagonal = false;
  const int direction = SmdDirection(smd, diagonal);
  if (job.paint.passKind != 4 && job.paint.mode <= 2 && direction != 0)
    PaintImpact(job, smd.x, smd.y, smd.dx + 2 * withClearance, smd.dy + 2 * withClearance, direction,
                diagonal);
}

void PaintRectRecord(cAutoMain& job, const tRect& rect)
{
  const tArPassParams& w = job.WorkingRecord();
  PaintOneLayer(job, rect.layer);
  const int32_t first = WireGrowth(job, job.paint.wire);
  const int32_t second = std::max(w.wireWidth / 2 + job.paint.wire,
                                  job.paint.viaSize[rect.layer & 15] / 2 + job.paint.wireToVia);
  const cTransformation turn(cRotation(uint16_t(rect.angle)), 0, 0);
  PaintOutlines(
      job,
      [&](cContour* at, int32_t grow) {
        return at->SetTransformedShape(rect.x, rect.y, rect.width, rect.height, grow, 0, turn, tmFine);
      },
      first, second, false,
      tArOutlineShape(tArOutlineShape::rect, {rect.x, rect.y, rect.width, rect.height, int32_t(rect.angle)}));
  if (HitTestMode(job) && job.paint.hit)
    NoteHit(job, rect.x, rect.y);
}

// A band along an arc of the circle as straight pieces with round ends, none longer
// than a sixteenth of a quarter turn.
void PaintArcBand(cAutoMain& job, double cx, double cy, double radius, double start, double end,
                  int32_t width, int32_t first, int32_t second, bool onlyFirst)
{
  const double sweep = end - start;
  const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (M_PI / 32))));
  double a0 = start;
  for (int i = 1; i <= pieces; ++i) {
    const double a1 = start + sweep * i / pieces;
    const int32_t x1 = int32_t(std::lround(cx + radius * std::cos(a0))),
                  y1 = int32_t(std::lround(cy + radius * std::sin(a0)));
    const int32_t x2 = int32_t(std::lround(cx + radius * std::cos(a1))),
                  y2 = int32_t(std::lround(cy + radius * std::sin(a1)));
    PaintOutlines(
        job,
        [&](cContour* at, int32_t grow) {
          return at->SetRoundedLine(x1, y1, x2, y2, std::max(2, width + 2 * grow), tmFine);
        },
        first, second, onlyFirst, tArOutlineShape(tArOutlineShape::roundedLine, {x1, y1, x2, y2, width}));
    if (HitTestMode(job) && job.paint.hit) {
      NoteWireHit(job, x1, y1, x2, y2);
      return;
    }
    a0 = a1;
  }
}

void PaintCircleRecord(cAutoMain& job, const tCircle& circle)
{
  const tArPassParams& w = job.WorkingRecord();
  PaintOneLayer(job, circle.layer);
  const int32_t first = WireGrowth(job, job.paint.wire);
  const int32_t second = std::max(w.wireWidth / 2 + job.paint.wire,
                                  job.paint.viaSize[circle.layer & 15] / 2 + job.paint.wireToVia);
  if (circle.width > 0 && circle.radius - circle.width / 2 - second > 0) {
    for (int quarter = 0; quarter < 4 && !(HitTestMode(job) && job.paint.hit); ++quarter)
      PaintArcBand(job, circle.x, circle.y, circle.radius, quarter * M_PI / 2, (quarter + 1) * M_PI / 2,
                   circle.width, first, second, false);
    return;
  }
  PaintOutlines(
      job,
      [&](cContour* at, int32_t grow) {
        return at->SetCircle(circle.x, circle.y, 2 * circle.radius + circle.width + 2 * grow, tmFine);
      },
      first, second, false,
      tArOutlineShape(tArOutlineShape::circle, {circle.x, circle.y, 2 * circle.radius + circle.width}));
  if (HitTestMode(job) && job.paint.hit)
    NoteHit(job, circle.x, circle.y);
}

void PaintViaRecord(cAutoMain& job, const tVia& via)
{
  const tArPassParams& w = job.WorkingRecord();
  const bool rippedUp = (via.flags & kObjRippedUp) != 0;
  if (rippedUp && job.paint.passKind == 4)
    return;
  const int savedMode = job.paint.mode;
  if (rippedUp && savedMode == 0)
    job.paint.mode = 6;
  for (int from = via.firstLayer; from <= via.lastLayer && from < 16;) {
    const int32_t d = ViaDiameterOnLayer(job, via, from);
    const int32_t shape = ViaShapeOnLayer(job, via, from);
    const int32_t size = job.paint.viaSize[from];
    int to = from;
    while (to + 1 <= via.lastLayer && to + 1 < 16 && ViaDiameterOnLayer(job, via, to + 1) == d &&
           ViaShapeOnLayer(job, via, to + 1) == shape && job.paint.viaSize[to + 1] == size)
      ++to;
    PaintLayersFrom(job, from, to);
    const int32_t withClearance = w.wireWidth / 2 + job.paint.wireToVia;
    const int32_t first = WireGrowth(job, job.paint.wireToVia);
    const int32_t drillDistance = w.viaDrill / 2 + job.ruleDrillDistance + via.drill / 2 - d / 2;
    const int32_t second = std::max({withClearance, size / 2 + job.paint.viaToVia, drillDistance});
    PaintOutlines(
        job,
        [&](cContour* at, int32_t grow) {
          if (shape == kPaintShapeOctagon)
            return at->SetPadShape(via.x, via.y, d, grow, cRotation(), tmFine, 0);
          if (shape == kPaintShapeSquare)
            return at->SetTransformedShape(via.x, via.y, d, d, grow, 0, IdentityTransformation, tmFine);
          return at->SetCircle(via.x, via.y, d + 2 * grow, tmFine);
        },
        first, second, rippedUp, tArOutlineShape(tArOutlineShape::via, {shape, via.x, via.y, d}));
    if (HitTestMode(job) && job.paint.hit) {
      NoteHit(job, via.x, via.y);
      break;
    }
    from = to + 1;
  }
  job.paint.mode = savedMode;
}

void PaintWireRecord(cAutoMain& job, const tWire& wire)
{
  const tArPassParams& w = job.WorkingRecord();
  const bool rippedUp = (wire.flags & kObjRippedUp) != 0;
  PaintOneLayer(job, wire.layer);
  const int savedMode = job.paint.mode;
  const int32_t first = WireGrowth(job, job.paint.wire);
  if (rippedUp && savedMode == 0)
    job.paint.mode = 6;
  else if (savedMode == 0 && job.paint.passKind != 4)
    PaintHugging(job, wire.x1, wire.y1, wire.x2, wire.y2, wire.layer, wire.width / 2 + first);
  const int32_t second = std::max(w.wireWidth / 2 + job.paint.wire,
                                  job.paint.viaSize[wire.layer & 15] / 2 + job.paint.wireToVia);
  PaintOutlines(
      job,
      [&](cContour* at, int32_t grow) {
        return at->SetRoundedLine(wire.x1, wire.y1, wire.x2, wire.y2, std::max(2, wire.width + 2 * grow),
                                  tmFine);
      },
      first, second, rippedUp,
      tArOutlineShape(tArOutlineShape::roundedLine, {wire.x1, wire.y1, wire.x2, wire.y2, wire.width}));
  job.paint.mode = savedMode;
  if (HitTestMode(job) && job.paint.hit)
    NoteWireHit(job, wire.x1, wire.y1, wire.x2, wire.y2);
}

void PaintArcRecord(cAutoMain& job, const tArc& arc)
{
  const tArPassParams& w = job.WorkingRecord();
  PaintOneLayer(job, arc.layer);
  const int32_t first = WireGrowth(job, job.paint.wire);
  const int32_t second =
      std::max(w.wireWidth / 2 + job.paint.wire, job.paint.viaSize[arc.layer & 15] / 2 + job.paint.wireToVia);
  PaintArcBand(job, arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, 2 * arc.halfWidth, first,
               second, false);
}

void PaintPolygonEdges(cAutoMain& job, const cContour* list, int32_t first, int32_t second, bool onlyFirst)
{
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    const int32_t n = c->GetCount();
    for (int32_t i = 0; i + 1 < n; ++i) {
      const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
      PaintOutlines(
          job,
          [&](cContour* at, int32_t width) {
            return at->SetRoundedLine(a.x, a.y, b.x, b.y, std::max(2, width), tmFine);
          },
          first, second, onlyFirst, tArOutlineShape());
      if (HitTestMode(job) && job.paint.hit) {
        NoteWireHit(job, a.x, a.y, b.x, b.y);
        return;
      }
    }
  }
}

// A hatched pour joins its signal's copper only where that crosses a hatch line, as the
// board's connections count it: as the signal's own start or target, only its outline and
// the cells by its lines are painted, those whose via straddles a line. -1 for a pour
// painted whole.
int32_t HatchBand(const cAutoMain& job, const tArPolygon& polygon)
{
  if (polygon.hatch <= 0 || !(polygon.pour & kArPourYields) || job.paint.mode < 1 || job.paint.mode > 3)
    return -1;
  return std::max(0, std::min(job.paint.viaSize[polygon.layer & 15] / 2 - 1, polygon.hatch / 2));
}

void PaintPolygonCells(cAutoMain& job, const tArPolygon& polygon, int32_t first, int32_t second)
{
  const int savedMode = job.paint.mode;
  if ((polygon.shape || (polygon.pour & kArPourYields)) && savedMode == 0) {
    // A pad's own shape costs where it lies and blocks nothing; so does a pour, which is
    // poured again around the copper the job lays.
    if (job.paint.passKind == 4)
      return;
    job.paint.mode = 7;
    PaintPolygonEdges(job, polygon.contour, first, first, true);
    job.paint.mode = 0;
    ArPaintStep(job.repaintRecords, job.matrix,
                [&] { cPolygonAutoRouter(job, polygon.contour).FillGrid(polygon.contour, true); });
    job.paint.mode = savedMode;
    return;
  }
  PaintPolygonEdges(job, polygon.contour, first, second, false);
  if (job.paint.passKind == 4 || (HitTestMode(job) && job.paint.hit))
    return;
  if (const int32_t band = HatchBand(job, polygon); band >= 0) {
    ArPaintStep(job.repaintRecords, job.matrix, [&] {
      cPolygonAutoRouter(job, polygon.contour).FillHatchGrid(polygon.contour, polygon.hatch, band);
    });
    return;
  }
  ArPaintStep(job.repaintRecords, job.matrix,
              [&] { cPolygonAutoRouter(job, polygon.contour).FillGrid(polygon.contour, false); });
}

// What the cells of a polygon's painting depend on besides the job's grid frame.
std::vector<uint8_t> PolygonCellsKey(const cAutoMain& job, const tArPolygon& polygon, int32_t first, int32_t second)
{
  std::vector<uint8_t> key;
  auto add = [&key](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    key.insert(key.end(), p, p + size);
  };
  const int32_t values[] = {job.paint.mode, job.paint.passKind, first, second, polygon.halfWidth,
                            int32_t(polygon.isolate), polygon.layer, polygon.shape, polygon.pour,
                            polygon.hatch, HatchBand(job, polygon)};
  add(values, sizeof values);
  for (const cContour* c = polygon.contour; c && !c->IsTerminator(); c = c->Next()) {
    const int32_t head[] = {c->GetCount(), int32_t(c->GetFlags())};
    add(head, sizeof head);
    add(c->Records() + 2, sizeof(int32_t) * 2 * size_t(c->GetCount()));
  }
  return key;
}

std::vector<uint8_t> PolygonCellsFrame(const cAutoMain& job)
{
  std::vector<uint8_t> frame(sizeof(double) + 6 * sizeof(int32_t));
  const double grid = PaintGrid(job);
  const int32_t values[] = {job.GridOriginX(), job.GridOriginY(), job.GridMargin(), job.matrix.MaxX(),
                            job.matrix.MaxY(), job.matrix.Layers()};
  std::memcpy(frame.data(), &grid, sizeof grid);
  std::memcpy(frame.data() + sizeof grid, values, sizeof values);
  return frame;
}

uint64_t PolygonCellsHash(const std::vector<uint8_t>& key)
{
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint8_t b : key) {
    hash ^= b;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// The painting of a record, step by step, in the modes it was recorded in.
void ReplayPolygonCells(cAutoMain& job, const tArPaintLog& log)
{
  const int savedMode = job.paint.mode;
  const size_t steps = log.stepStart.size();
  for (size_t s = 0; s < steps; ++s) {
    job.paint.mode = log.stepMode[s];
    const size_t from = log.stepStart[s], to = s + 1 < steps ? log.stepStart[s + 1] : log.runs.size();
    ArPaintStep(job.repaintRecords, job.matrix, [&] {
      // The cells of a tile the clip leaves out change nothing, unless a terminal's
      // centre is looked for, which every cell takes part in.
      const bool skip = !job.paint.terminalCore;
      for (size_t r = from; r < to; ++r) {
        const tArPaintLog::tRun& run = log.runs[r];
        const int dx = run.along == 1 ? 1 : 0, dy = run.along == 2 ? 1 : 0;
        for (int k = 0; k < int(run.count); ++k) {
          const int x = run.x + k * dx, y = run.y + k * dy;
          if (skip && job.matrix.ClipsOut(x, y)) {
            // On to the next tile along the run.
            const int inTile = (kArTileSize - 1) - ((dx ? x : y) & (kArTileSize - 1));
            k += (dx | dy) ? inTile : 0;
            continue;
          }
          if (run.kind == tArPaintLog::kArCostCell)
            job.PaintCostCell(x, y);
          else
            job.PaintCell(x, y, run.kind);
        }
      }
    });
  }
  job.paint.mode = savedMode;
}

const tArPaintLog* PolygonCellsRecord(cAutoMain& job, const tArPolygon& polygon, int32_t first, int32_t second,
                                      bool live, bool& painted);
void HitPolygonFromRecord(cAutoMain& job, const tArPolygon& polygon, const tArPaintLog& log);

// Large records are kept up to this many bytes per job.
constexpr size_t kPolygonCellsBytes = size_t(256) << 20;

void PaintPolygonRecord(cAutoMain& job, const tArPolygon& polygon)
{
  if (!polygon.contour || polygon.contour->IsTerminator())
    return;
  if (polygon.pour & kArPourPlane) {
    PaintPlaneRecord(job, polygon);
    return;
  }
  const tArPassParams& w = job.WorkingRecord();
  PaintOneLayer(job, polygon.layer);
  const int32_t isolate = int32_t(polygon.isolate);
  const int32_t minimum = int32_t(PaintGrid(job)) + 1;
  const int32_t ownWidth = 2 * polygon.halfWidth;
  int32_t first =
      job.paint.mode == 0 ? w.wireWidth + 2 * std::max(job.paint.wire, isolate) + ownWidth : ownWidth;
  if (job.paint.passKind == 4)
    first = w.wireWidth + 2 * std::max(job.paint.wire, isolate) + ownWidth;
  first = std::max(first, minimum);
  const int32_t second = std::max(first, job.paint.viaSize[polygon.layer & 15] +
                                             2 * std::max(job.paint.wireToVia, isolate) + ownWidth);
  if (job.repaintRecords.log) {
    PaintPolygonCells(job, polygon, first, second);
    return;
  }
  if (HitTestMode(job)) {
    // Only a cell on the polygon's own layer can be hit.
    if (polygon.layer != job.paint.hitLayer || polygon.layer >= job.matrix.Layers())
      return;
    bool painted = false;
    if (const tArPaintLog* log = PolygonCellsRecord(job, polygon, first, second, false, painted))
      HitPolygonFromRecord(job, polygon, *log);
    return;
  }
  bool painted = false;
  const tArPaintLog* log = PolygonCellsRecord(job, polygon, first, second, true, painted);
  if (log && !painted)
    ReplayPolygonCells(job, *log);
}

// The record of the polygon's painting with these values, made when there is none yet.
// A painting may be recorded as it goes (live, then painted tells so), unless a clip or
// the recorded steps of a region would cut it short.
const tArPaintLog* PolygonCellsRecord(cAutoMain& job, const tArPolygon& polygon, int32_t first, int32_t second,
                                      bool live, bool& painted)
{
  painted = false;
  tArPolygonCells& cells = job.polygonCells;
  std::vector<uint8_t> frame = PolygonCellsFrame(job);
  if (frame != cells.frame) {
    cells.Clear();
    cells.frame = std::move(frame);
  }
  std::vector<uint8_t> key = PolygonCellsKey(job, polygon, first, second);
  const uint64_t hash = PolygonCellsHash(key);
  std::vector<std::unique_ptr<tArPolygonCells::tEntry>>& sameHash = cells.entries[hash];
  for (const auto& entry : sameHash)
    if (entry->key == key) {
      ++cells.replayed;
      return &entry->log;
    }
  tArRepaintRecords& records = job.repaintRecords;
  auto entry = std::make_unique<tArPolygonCells::tEntry>();
  entry->log.mode = &job.paint.mode;
  entry->log.maxX = job.matrix.MaxX();
  entry->log.maxY = job.matrix.MaxY();
  // A painting that a clip or the recorded steps of a region cut short, or a hit test
  // that stops at its hit, would leave the record incomplete: the whole polygon is then
  // rasterised into the record alone and painted from it, so that the next painting with
  // these values, clipped or not, only replays it.
  const bool dry = !live || !job.matrix.Unclipped() || (records.steps && !records.recordSteps);
  entry->log.dry = dry;
  std::vector<tArCellBox>* steps = records.steps;
  const uint8_t* clip = nullptr;
  if (dry) {
    records.steps = nullptr;
    clip = job.matrix.SuspendClip();
  }
  records.log = &entry->log;
  PaintPolygonCells(job, polygon, first, second);
  records.log = nullptr;
  if (dry) {
    job.matrix.ResumeClip(clip);
    records.steps = steps;
  }
  painted = !dry;
  entry->log.mode = nullptr;
  entry->log.dry = false;
  const size_t bytes = entry->log.Bytes() + key.size();
  if (entry->log.incomplete || cells.bytes + bytes > kPolygonCellsBytes) {
    // Too large to keep: painted from the record once, for this painting only.
    cells.scratch = std::move(entry->log);
    return &cells.scratch;
  }
  entry->key = std::move(key);
  cells.bytes += bytes;
  ++cells.recorded;
  sameHash.push_back(std::move(entry));
  return &sameHash.back()->log;
}

// The hit test of a polygon from the record of its painting in the hit-test mode: the
// first step that reaches the cell looked for hits, an edge at its nearest point and the
// area on the cell itself, as painting the edges one by one and then the area does.
void HitPolygonFromRecord(cAutoMain& job, const tArPolygon& polygon, const tArPaintLog& log)
{
  tArPaintContext& p = job.paint;
  const int x = p.hitX, y = p.hitY;
  const size_t steps = log.stepStart.size();
  for (size_t s = 0; s < steps; ++s) {
    const size_t from = log.stepStart[s], to = s + 1 < steps ? log.stepStart[s + 1] : log.runs.size();
    bool hit = false;
    for (size_t r = from; r < to && !hit; ++r) {
      const tArPaintLog::tRun& run = log.runs[r];
      // Only the cells of an object itself are hit, never those of its ring or corners.
      if (run.kind != 0 && run.kind != tArPaintLog::kArCostCell)
        continue;
      const int dx = run.along == 1 ? 1 : 0, dy = run.along == 2 ? 1 : 0;
      const int last = run.count - 1;
      hit = dx ? (y == run.y && x >= run.x && x <= run.x + last)
               : dy ? (x == run.x && y >= run.y && y <= run.y + last) : (x == run.x && y == run.y);
    }
    if (!hit)
      continue;
    p.hit = true;
    // The steps are the edges in order, then the area.
    size_t edge = 0;
    for (const cContour* c = polygon.contour; c && !c->IsTerminator(); c = c->Next())
      for (int32_t i = 0; i + 1 < c->GetCount(); ++i, ++edge)
        if (edge == s) {
          const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
          NoteWireHit(job, a.x, a.y, b.x, b.y);
          return;
        }
    return;
  }
}

void BeginTerminalCore(cAutoMain& job, bool terminal, int32_t x, int32_t y)
{
  job.paint.terminalCore = terminal;
  job.paint.coreX = x;
  job.paint.coreY = y;
  job.paint.corePainted = false;
}

// A pad or SMD smaller than the grid may hold no cell centre, and a terminal without a
// cell could never be reached: the cell whose centre lies nearest to the pad's centre
// stands for it.
void EndTerminalCore(cAutoMain& job, int layer)
{
  tArPaintContext& p = job.paint;
  if (!p.terminalCore || p.corePainted || HitTestMode(job) || p.passKind == 4)
    return;
  const double grid = PaintGrid(job);
  if (grid <= 0)
    return;
  tArOffGridTerminal terminal;
  terminal.column = int(std::lround((double(p.coreX) + job.GridOriginX()) / grid));
  terminal.row = int(std::lround((double(p.coreY) + job.GridOriginY()) / grid));
  terminal.layer = layer;
  terminal.x = p.coreX;
  terminal.y = p.coreY;
  job.PaintCell(terminal.column, terminal.row, 0);
  if (p.corePainted && p.adding)
    job.offGridTerminals.push_back(terminal);
}

// The mode a segment is painted in; -1 for none.
int SegmentMode(const cAutoMain& job, const tSegment& segment)
{
  if (job.paint.mode == 4)
    return 4;
  switch (segment.flags & kSegKindMask) {
  case kSegStart:
    return 1;
  case kSegTarget:
    return 2;
  case kSegViaRestrict:
    return 5;
  case kSegNotPainted:
    return -1;
  default:
    return 0;
  }
}

void PaintPiece(cAutoMain& job, tSegment& segment)
{
  int mode = SegmentMode(job, segment);
  if (mode < 0)
    return;
  if (job.paint.passKind == 3) {
    if (mode != 2)
      return;
    mode = 3;
  }
  if (job.paint.passKind == 4 && mode != 0)
    return;
  job.paint.mode = mode;
  job.paint.noClearance = mode != 0;
  const bool terminal = mode >= 1 && mode <= 3;
  auto stop = [&] { return HitTestMode(job) && job.paint.hit; };
  if (job.paint.passKind != 1) {
    job.paint.tracks = false;
    for (const tPad* pad = segment.pads; pad && !stop(); pad = pad->next) {
      BeginTerminalCore(job, terminal, pad->x, pad->y);
      PaintPadRecord(job, *pad, false);
      EndTerminalCore(job, -1);
    }
    for (const tSmd* smd = segment.smds; smd && !stop(); smd = smd->next) {
      BeginTerminalCore(job, terminal, smd->x, smd->y);
      PaintSmdRecord(job, *smd);
      EndTerminalCore(job, smd->layer);
    }
    job.paint.terminalCore = false;
    for (const tRect* rect = segment.rects; rect && !stop(); rect = rect->next)
      PaintRectRecord(job, *rect);
    for (const tCircle* circle = segment.circles; circle && !stop(); circle = circle->next)
      PaintCircleRecord(job, *circle);
    for (const tVia* via = segment.vias; via && !stop(); via = via->next) {
      job.paint.terminalCore = terminal;
      job.paint.coreX = via->x;
      job.paint.coreY = via->y;
      PaintViaRecord(job, *via);
    }
    job.paint.terminalCore = false;
  }
  if (job.paint.passKind != 2) {
    job.paint.tracks = true;
    for (const tWire* wire = segment.wires; wire && !stop(); wire = wire->next)
      PaintWireRecord(job, *wire);
    for (const tArc* arc = segment.arcs; arc && !stop(); arc = arc->next)
      PaintArcRecord(job, *arc);
    for (const tArPolygon* polygon = segment.polygons; polygon && !stop(); polygon = polygon->next)
      PaintPolygonRecord(job, *polygon);
    job.paint.tracks = false;
  }
}

void PaintSignalPass(cAutoMain& job, tSignal& signal, int passKind)
{
  job.paint.passKind = passKind;
  for (tSegment* segment = signal.segments; segment; segment = segment->next)
    for (tSegment* piece = segment; piece; piece = piece->chain)
      PaintSegment(job, *piece);
}

bool HasSegmentOfKind(const tSignal& signal, uint8_t kind)
{
  for (const tSegment* segment = signal.segments; segment; segment = segment->next)
    if ((segment->flags & kSegKindMask) == kind)
      return true;
  return false;
}

bool PaintSignal(cAutoMain& job, tSignal& signal, bool adding)
{
  cArTimedShare timed(job, tArTimeShares::paint);
  job.matrix.ResetPaintedBox();
  job.paint.startPainted = job.paint.targetPainted = false;
  SetupClearances(job, signal);
  job.paint.adding = adding;
  job.paint.mode = 0;
  job.paint.singleSegment = signal.segments && !signal.segments->next;
  PaintSignalPass(job, signal, 0);
  PaintPendingPlanes(job);
  const cArMatrix& m = job.matrix;
  bool exact = true;
  if (m.paintedX1 <= m.paintedX2) {
    if (adding)
      job.matrix.CountObjects(m.paintedX1, m.paintedY1, m.paintedX2, m.paintedY2);
    else
      exact = job.matrix.UncountObjects(m.paintedX1, m.paintedY1, m.paintedX2, m.paintedY2);
  }
  job.paint.mode = 0;
  PaintSignalPass(job, signal, 4);
  if (m.paintedX1 <= m.paintedX2) {
    if (adding)
      job.matrix.CountDiagonal(m.paintedX1, m.paintedY1, m.paintedX2, m.paintedY2);
    else
      exact = job.matrix.UncountDiagonal(m.paintedX1, m.paintedY1, m.paintedX2, m.paintedY2) && exact;
  }
  if (adding && HasSegmentOfKind(signal, kSegTarget))
    PaintSignalPass(job, signal, 3);
  job.paint.passKind = 0;
  job.paint.mode = 0;
  return exact;
}

} // namespace

void PaintSegment(cAutoMain& job, tSegment& segment)
{
  if (!(segment.flags & kSegPresent))
    return;
  const int hitMode = job.paint.mode;
  PaintPiece(job, segment);
  if (hitMode == 4)
    job.paint.mode = 4;
}

void SetupClearances(cAutoMain& job, const tSignal& signal)
{
  tArPaintContext& p = job.paint;
  const cDesignRules* rules = job.designRules;
  const tArPassParams& w = job.WorkingRecord();
  const int own = signal.netClass, other = std::max(0, job.CurrentNetClass());
  auto clearance = [&](int base) { return rules ? rules->GetNetClassClearance(base, own, other) : base; };
  const int kind = signal.segments ? (signal.segments->flags & kSegKindMask) : 0;
  if (rules) {
    p.wireToPad = clearance(rules->mdWirePad);
    p.padToVia = clearance(rules->mdPadVia);
    p.viaToVia = clearance(rules->mdViaVia);
    if (kind == kSegOutline) {
      p.wire = p.wireToVia = clearance(rules->mdCopperDimension);
    } else if (kind == kSegRouteRestrict || kind == kSegViaRestrict) {
      p.wire = p.wireToVia = clearance(rules->mdRestrict);
    } else {
      p.wire = clearance(rules->mdWireWire);
      p.wireToVia = clearance(rules->mdWireVia);
    }
  } else {
    p.wire = p.wireToPad = p.padToVia = p.viaToVia = p.wireToVia = 0;
  }
  const int32_t o =
      2 * std::max({p.wire - p.wireToVia, p.wireToPad - p.padToVia, p.wireToVia - p.viaToVia}) + w.wireWidth;
  for (int l = 0; l < 16; ++l) {
    const int board = job.LayerOrder()[l];
    const bool outer = board == 1 || board == 16;
    // The pass record is packed: its fields are copied, never bound to a reference.
    const int32_t diameter = outer ? w.viaDiameterOuter : w.viaDiameterInner;
    int32_t size = std::max(o, diameter);
    if (rules && board >= 1 && board <= 16)
      size = std::max(size, rules->GetViaDiameter(outer ? board : 2, w.viaDrill, 0, false));
    p.viaSize[l] = size;
  }
  const double grid = PaintGrid(job);
  p.halo = grid > 0 ? int32_t((p.wire + w.wireWidth) / grid) : 0;
}

bool AddSignalToMatrix(cAutoMain& job, tSignal& signal)
{
  PaintSignal(job, signal, true);
  return true;
}

bool RemoveSignalFromMatrix(cAutoMain& job, tSignal& signal)
{
  return PaintSignal(job, signal, false);
}

void BuildMatrix(cAutoMain& job, tLayout& layout)
{
  cArTimedShare timed(job, tArTimeShares::paint);
  QMutexLocker lock(job.Mutex());
  job.matrix.ClearOverflowFlags();
  BeginMatrixCount(job);
  job.matrix.ClearMatrix();
  ForgetPlanePaintings(job);
  BeginPaintRecords(job);
  ForEachPaintUnit(layout, [&](tSignal& unit, const void* key, bool signal) {
    if (signal)
      SetSignalFlags(unit, kSegKindMask, kSegObstacle);
    PaintAndRecord(job, unit, key);
    if (signal)
      MatrixSignalPainted(job);
  });
  EndPaintRecords(job);
  EndMatrixCount(job);
}

bool PrepareConnection(cAutoMain& job, tSignal& signal)
{
  const bool started = job.matrix.ResetWaveStates(
      [&](int16_t x, int16_t y, uint8_t layer) { return !job.SearchSet() || QueueSeed(job, x, y, layer); });
  if (!started)
    return false;
  SetupClearances(job, signal);
  job.paint.mode = 0;
  job.paint.adding = false;
  job.paint.passKind = 3;
  for (tSegment* segment = signal.segments; segment; segment = segment->next) {
    if ((segment->flags & kSegKindMask) != kSegStart)
      continue;
    segment->flags = SetFlags(segment->flags, kSegKindMask, kSegTarget);
    for (tSegment* piece = segment; piece; piece = piece->chain)
      PaintSegment(job, *piece);
    segment->flags = SetFlags(segment->flags, kSegKindMask, kSegStart);
  }
  job.paint.passKind = 0;
  return true;
}

tSegment* FindTerminalHit(cAutoMain& job, tSignal& signal, int x, int y, int layer, int32_t& boardX,
                          int32_t& boardY, bool& differs)
{
  SetupClearances(job, signal);
  tArPaintContext& p = job.paint;
  p.hitX = x;
  p.hitY = y;
  p.hitLayer = layer;
  p.hit = false;
  p.hitPlane = nullptr;
  // A hit on the area of a polygon lies on the cell itself; only the objects with a
  // position of their own move it.
  p.hitPositionX = PaintCentre(job, x, job.GridOriginX());
  p.hitPositionY = PaintCentre(job, y, job.GridOriginY());
  tSegment* found = nullptr;
  for (int passKind : {2, 1}) {
    for (tSegment* segment = signal.segments; segment && !found; segment = segment->next)
      for (tSegment* piece = segment; piece && !found; piece = piece->chain) {
        p.mode = 4;
        p.passKind = passKind;
        PaintSegment(job, *piece);
        if (p.hit)
          found = segment;
      }
    if (found)
      break;
  }
  p.mode = 0;
  p.passKind = 0;
  if (!found)
    return nullptr;
  boardX = p.hitPositionX;
  boardY = p.hitPositionY;
  differs =
      boardX != PaintCentre(job, x, job.GridOriginX()) || boardY != PaintCentre(job, y, job.GridOriginY());
  return found;
}

namespace {

void PaintImpactRows(cAutoMain& job, int32_t x, int32_t y, int32_t width, int32_t height, int direction,
                     bool diagonal)
{
  const tArPassParams& w = job.WorkingRecord();
  const tArPaintContext& p = job.paint;
  const int f = direction != 0 ? w.cfSmdImpact : w.cfPadImpact;
  if (f == 0)
    return;
  const bool obstacle = p.mode == 0;
  const int s = (obstacle == p.adding) ? 1 : -1;
  const double grid = PaintGrid(job);
  const int32_t ox = job.GridOriginX(), oy = job.GridOriginY();
  const int cx = PaintCellOf(job, x, ox), cy = PaintCellOf(job, y, oy);
  for (int i = p.layerCount - 1; i >= 0; --i) {
    const int layer = p.layers[i];
    if (obstacle && w.cfBusImpact == 0 && !diagonal) {
      const int left = int(std::floor((double(x) + ox - width / 2 - 1) / grid));
      const int right = int(std::floor((double(x) + ox + width / 2) / grid)) + 1;
      const int bottom = int(std::floor((double(y) + oy - height / 2 - 1) / grid));
      const int top = int(std::floor((double(y) + oy + height / 2) / grid)) + 1;
      const int rings = p.halo >= 1 ? 2 : 1;
      for (int r = 0; r < rings; ++r) {
        const int l = left - r, rr = right + r, b = bottom - r, t = top + r;
        const int value = s * (f / 2);
        job.matrix.AddCostBox(l, b, rr, b, layer, value);
        job.matrix.AddCostBox(l, t, rr, t, layer, value);
        job.matrix.AddCostBox(l, b + 1, l, t - 1, layer, value);
        job.matrix.AddCostBox(rr, b + 1, rr, t - 1, layer, value);
      }
    }
    if (p.singleSegment)
      continue;
    const int own = w.PrefDir[layer & 15];
    const int along = direction != 0 ? direction : own;
    int dx = 0, dy = 0;
    switch (along) {
    case 8:
      dy = 1;
      break;
    case 10:
      dx = 1;
      break;
    case 12:
      dx = dy = 1;
      break;
    case 14:
      dx = 1;
      dy = -1;
      break;
    default:
      continue;
    }
    const int64_t start = (direction != 0 && own != direction) ? int64_t(s) * w.cfNonPref : 0;
    const int64_t count = diagonal ? 1 + int64_t(std::trunc(f / std::sqrt(2.0))) : f;
    // Rows beyond the matrix change nothing: a large factor must not walk them all. A
    // cost byte saturates within 255 of either end, so larger steps add nothing more.
    const int64_t reach = std::min<int64_t>(
        count, int64_t(std::abs(cx)) + std::abs(cy) + job.matrix.MaxX() + job.matrix.MaxY() + 2);
    for (int k = 1; k <= int(reach); ++k) {
      const int value = int(std::max<int64_t>(-255, std::min<int64_t>(255, start + s * (count - k + 1))));
      job.matrix.AddCostBox(cx + k * dx, cy + k * dy, cx + k * dx, cy + k * dy, layer, value);
      job.matrix.AddCostBox(cx - k * dx, cy - k * dy, cx - k * dx, cy - k * dy, layer, value);
    }
  }
}

} // namespace

void PaintImpact(cAutoMain& job, int32_t x, int32_t y, int32_t width, int32_t height, int direction,
                 bool diagonal)
{
  ArPaintStep(job.repaintRecords, job.matrix, [&] { PaintImpactRows(job, x, y, width, height, direction, diagonal); });
}

namespace {

void PaintHuggingRows(cAutoMain& job, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, int32_t half)
{
  const tArPassParams& w = job.WorkingRecord();
  if (w.cfHugging == 0 || job.paint.mode == 4 || job.paint.mode == 5)
    return;
  const int value = job.paint.adding ? -w.cfHugging : w.cfHugging;
  const double grid = PaintGrid(job);
  const int32_t ox = job.GridOriginX(), oy = job.GridOriginY();
  // The last cell whose centre lies below v and the first one above it.
  auto below = [&](int32_t v, int32_t origin) { return int(std::ceil((double(v) + origin) / grid)) - 1; };
  auto above = [&](int32_t v, int32_t origin) { return int(std::floor((double(v) + origin) / grid)) + 1; };
  if (x1 == x2) {
    const int r1 = PaintCellOf(job, std::min(y1, y2), oy), r2 = PaintCellOf(job, std::max(y1, y2), oy);
    job.matrix.AddCostBox(below(x1 - half, ox), r1, below(x1 - half, ox), r2, layer, value);
    job.matrix.AddCostBox(above(x1 + half, ox), r1, above(x1 + half, ox), r2, layer, value);
  } else if (y1 == y2) {
    const int c1 = PaintCellOf(job, std::min(x1, x2), ox), c2 = PaintCellOf(job, std::max(x1, x2), ox);
    job.matrix.AddCostBox(c1, below(y1 - half, oy), c2, below(y1 - half, oy), layer, value);
    job.matrix.AddCostBox(c1, above(y1 + half, oy), c2, above(y1 + half, oy), layer, value);
  } else if (std::abs(int64_t(x2) - x1) == std::abs(int64_t(y2) - y1)) {
    const int32_t shift = int32_t(half / 1.4143);
    const int stepX = x2 > x1 ? 1 : -1, stepY = y2 > y1 ? 1 : -1;
    // Perpendicular to the wire, to both sides.
    for (int side : {-1, 1}) {
      const int32_t sx = side * stepY * shift, sy = -side * stepX * shift;
      int cx = PaintCellOf(job, x1 + sx, ox) + side * stepY,
          cy = PaintCellOf(job, y1 + sy, oy) - side * stepX;
      const int steps = std::abs(PaintCellOf(job, x2, ox) - PaintCellOf(job, x1, ox));
      for (int k = 0; k <= steps; ++k, cx += stepX, cy += stepY)
        job.matrix.AddCostBox(cx, cy, cx, cy, layer, value);
    }
  }
}

} // namespace

void PaintHugging(cAutoMain& job, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, int32_t half)
{
  ArPaintStep(job.repaintRecords, job.matrix, [&] { PaintHuggingRows(job, x1, y1, x2, y2, layer, half); });
}
