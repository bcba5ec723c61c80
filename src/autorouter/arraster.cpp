/*
 * Turns closed outlines into cells of the routing matrix. The free functions put a contour chain
 * into job.fill, cut it with lines at or beside the cell centres, sort the cuts and hand the cells
 * between them to PaintCell; cPolygonAutoRouter does the same with the crossings its base class
 * finds. Since store, cuts and cut table all live in job.fill, a new call overwrites the cuts of
 * the last one. A cut table only speeds up the search for cuts, and has to be dropped before the
 * contours it was built from change.
 */
#include "autorouter/arraster.h"

#include "autorouter/armain.h"
#include "geometry/contour.h"

#include <algorithm>
#include <cmath>

namespace {

// Lines of one conversion from which the cut table is built.
constexpr int kArCutTableLines = 4;

double Grid(const cAutoMain& job)
{
  return job.WorkingRecord().RoutingGrid;
}

// The last index whose centre is not beyond v (v in board units plus the origin).
int IndexAtOrBelow(const cAutoMain& job, double v)
{
  // With a grid of 100, a v of 250 gives index 2, and so does 200: a centre exactly at v counts as
  // reached. Callers subtract 1 from v where such a centre has to stay out.
  return int(int16_t(std::trunc(v / Grid(job))));
}

int32_t Centre(const cAutoMain& job, int index, int32_t origin)
{
  // Adding 0.5 before truncating rounds to the nearest board unit, so with a grid of 12.5 index 3
  // lies at 38. The origin comes off last, which gives back the coordinates the contours use.
  return int32_t(std::trunc(index * Grid(job) + 0.5)) - origin;
}

int32_t GridFloor(const cAutoMain& job, double v)
{
  // Rounds down for negative values too, where IndexAtOrBelow truncates towards zero: with a grid
  // of 100, -50 gives -1 here and 0 there. The turned coordinates of MarkContourCorners can be
  // negative.
  return int32_t(std::floor(v / Grid(job)));
}
int32_t GridRound(const cAutoMain& job, int32_t i)
{
  return int32_t(std::trunc(i * Grid(job) + 0.5));
}

int32_t Midpoint(int32_t a, int32_t b)
{
  // Summed in 64 bits, since two large coordinates can overflow 32.
  return int32_t((int64_t(a) + b) / 2);
}

// The step across the lines of the contour's last edge that is not a point: where the
// walk along the contour starts.
int64_t LastStepAcross(const cContour& contour, bool vertical)
{
  auto along = [&](const tPoint& p) { return int64_t(vertical ? p.y : p.x); };
  auto across = [&](const tPoint& p) { return int64_t(vertical ? p.x : p.y); };
  // Points that coincide are stepped over, since they have no direction. A last edge that runs
  // along the lines returns 0, just as the walk in CutContour sets d to 0 after such an edge.
  for (int32_t i = contour.GetCount() - 2; i >= 0; --i) {
    const tPoint p0 = contour.GetPoint(i), p1 = contour.GetPoint(i + 1);
    const int64_t dy = across(p1) - across(p0);
    if (dy != 0 || along(p1) != along(p0))
      return dy;
  }
  return 0;
}

// The cuts of one contour with the line at `line`; across is the coordinate the line
// fixes (y of a horizontal line). False when the line crosses too often.
bool CutContour(tArFillState& fill, const cContour& contour, int32_t line, bool vertical)
{
  // Fewer than two points make no edge. That is no failure, so the caller goes on with the next
  // contour.
  const int32_t count = contour.GetCount();
  if (count < 2)
    return true;
  auto along = [&](const tPoint& p) { return int64_t(vertical ? p.y : p.x); };
  auto across = [&](const tPoint& p) { return int64_t(vertical ? p.x : p.y); };
  // d holds the step across of the edge before the current one. It tells whether the contour
  // passes through the line at a corner or turns back there.
  int64_t d = LastStepAcross(contour, vertical);
  auto add = [&](int64_t value) {
    fill.cuts[fill.cutCount++] = int32_t(value);
    // Reports no room as soon as the list is full, so a line with exactly kArMaxCuts cuts is given
    // up as well, and no cut is stored beyond that count.
    return fill.cutCount < kArMaxCuts;
  };
  for (int32_t i = 0; i + 1 < count; ++i) {
    const tPoint p0 = contour.GetPoint(i), p1 = contour.GetPoint(i + 1);
    const int64_t x0 = along(p0), y0 = across(p0), x1 = along(p1), y1 = across(p1);
    const int64_t dy = y1 - y0;
    if (dy == 0) {
      // A horizontal edge gives no cut; the edges before and after it cut at its ends.
      if (x1 != x0)
        d = 0;
      continue;
    }
    bool room = true;
    if (line == y0) {
      // The edge before has already cut at this corner with its end. If the contour passes
      // straight through, a second cut would swap inside and outside for the rest of the line. If
      // it turns back, or comes from an edge along the line, the second cut is needed to keep the
      // cuts in pairs.
      if (!((dy > 0 && d > 0) || (dy < 0 && d < 0)))
        room = add(x0);
    } else if (line == y1) {
      room = add(x1);
    } else if ((line > y0 && line < y1) || (line < y0 && line > y1)) {
      room = add(x1 == x0 ? x0 : x0 + int64_t(std::trunc(double(line - y0) * double(x1 - x0) / double(dy))));
    }
    d = dy;
    if (!room)
      return false;
  }
  return true;
}

// The same cuts as the walk of CutContour, from the edges around the line only.
bool CutFromTable(tArFillState& fill, int32_t line)
{
  const tArCutTable& table = fill.table;
  const int64_t at = line;
  auto edge = std::lower_bound(table.edges.begin(), table.edges.end(), at - table.longest,
                               [](const tArCutEdge& e, int64_t low) { return e.low < low; });
  for (; edge != table.edges.end() && edge->low <= at; ++edge) {
    if (edge->high < at)
      continue;
    const int64_t dy = edge->across1 - edge->across0;
    int64_t value;
    if (at == edge->across0) {
      // The corner rule of CutContour, with the stored step of the edge before in place of d.
      if ((dy > 0 && edge->before > 0) || (dy < 0 && edge->before < 0))
        continue;
      value = edge->along0;
    } else if (at == edge->across1) {
      value = edge->along1;
    } else {
      const int64_t x0 = edge->along0, x1 = edge->along1;
      value = x1 == x0 ? x0 : x0 + int64_t(std::trunc(double(at - edge->across0) * double(x1 - x0) / double(dy)));
    }
    fill.cuts[fill.cutCount++] = int32_t(value);
    if (fill.cutCount >= kArMaxCuts)
      return false;
  }
  return true;
}

// Leaves the sorted cuts of the line in job.fill. A line with too many cuts ends up with the
// single mark kArTooManyCuts; as the row and column functions want at least two cuts, they leave
// such a line out.
void Cut(cAutoMain& job, int32_t line, bool vertical, bool allContours)
{
  tArFillState& fill = job.fill;
  fill.cutCount = 0;
  if (!fill.store)
    return;
  // Only the direction and the choice of contours are compared, not the store. A table left over
  // from another store would therefore be used unnoticed, which is why the conversions drop theirs
  // when done.
  if (fill.table.ready && fill.table.vertical == vertical && fill.table.allContours == allContours) {
    if (!CutFromTable(fill, line)) {
      fill.cutCount = 1;
      fill.cuts[0] = kArTooManyCuts;
      return;
    }
    if (fill.cutCount > 0)
      SortCuts(job);
    return;
  }
  for (const cContour* c = fill.store; !c->IsTerminator(); c = c->Next()) {
    if (!CutContour(fill, *c, line, vertical)) {
      fill.cutCount = 1;
      fill.cuts[0] = kArTooManyCuts;
      return;
    }
    if (!allContours)
      break;
  }
  if (fill.cutCount > 0)
    SortCuts(job);
}

// From the middle of first..last outward; the first step goes up when first + last is
// even.
template <class Visit> void MiddleOutward(int first, int last, Visit visit)
{
  // For 2..6 the visits go 4, 5, 3, 6, 2; for 2..5 they go 4, 3, 5, 2. The step grows by one and
  // changes its sign each time, and the walk ends with the first index above last.
  int index = (first + last + 1) / 2;
  int step = (first + last) % 2 == 0 ? 1 : -1;
  while (index <= last) {
    if (index >= first)
      visit(index);
    index += step;
    step = step > 0 ? -(step + 1) : -(step - 1);
  }
}

} // namespace

// Exchanges neighbours until a pass changes nothing. Equal cuts both stay in the list: they are
// the pair made by a corner that touches the line, and dropping one would shift all runs after it.
void SortCuts(cAutoMain& job)
{
  tArFillState& fill = job.fill;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 1; i < fill.cutCount; ++i)
      if (fill.cuts[i - 1] > fill.cuts[i]) {
        std::swap(fill.cuts[i - 1], fill.cuts[i]);
        exchanged = true;
      }
  }
}

// Reads job.fill.store, so the store has to be set first. Without a store the table stays unready
// and Cut finds no cuts at all.
void PrepareCutTable(cAutoMain& job, bool vertical, bool allContours)
{
  tArCutTable& table = job.fill.table;
  table.edges.clear();
  table.longest = 0;
  table.vertical = vertical;
  table.allContours = allContours;
  table.ready = job.fill.store != nullptr;
  if (!table.ready)
    return;
  auto along = [&](const tPoint& p) { return int64_t(vertical ? p.y : p.x); };
  auto across = [&](const tPoint& p) { return int64_t(vertical ? p.x : p.y); };
  for (const cContour* c = job.fill.store; !c->IsTerminator(); c = c->Next()) {
    const cContour& contour = *c;
    const int32_t count = contour.GetCount();
    if (count >= 2) {
      // As CutContour walks.
      int64_t d = LastStepAcross(contour, vertical);
      for (int32_t i = 0; i + 1 < count; ++i) {
        const tPoint p0 = contour.GetPoint(i), p1 = contour.GetPoint(i + 1);
        const int64_t y0 = across(p0), y1 = across(p1);
        if (y1 == y0) {
          if (along(p1) != along(p0))
            d = 0;
          continue;
        }
        // The ends keep the order of the walk beside the sorted low and high, because the
        // truncation of a cut depends on which end the edge starts from. The step of the edge
        // before is stored because sorting loses the neighbours.
        const tArCutEdge edge{std::min(y0, y1), std::max(y0, y1), along(p0), y0, along(p1), y1, d};
        table.longest = std::max(table.longest, edge.high - edge.low);
        table.edges.push_back(edge);
        d = y1 - y0;
      }
    }
    if (!allContours)
      break;
  }
  // The cuts of a line are sorted before they are used, so the order of edges with the
  // same low end does not matter.
  std::sort(table.edges.begin(), table.edges.end(), [](const tArCutEdge& a, const tArCutEdge& b) { return a.low < b.low; });
}

void DropCutTable(cAutoMain& job)
{
  job.fill.table.ready = false;
  job.fill.table.edges.clear();
}

void CutContoursAtY(cAutoMain& job, int32_t y)
{
  Cut(job, y, false, true);
}

// Takes the first contour of the chain only; the rings around it play no part in the column pass.
void CutFirstContourAtX(cAutoMain& job, int32_t x)
{
  Cut(job, x, true, false);
}

// Paints rows first and then, in paint mode 0 only, looks along the columns for places too thin to
// hold a row's centre. Nothing is painted without a store or without bounds.
void FillContoursInGrid(cAutoMain& job, cContour* store)
{
  tArFillState& fill = job.fill;
  fill.store = store;
  fill.contourCount = 0;
  if (!store)
    return;
  // FillGridRow works out the depth of each run from this count, so it has to be set before the
  // first row.
  for (const cContour* c = store; !c->IsTerminator(); c = c->Next())
    ++fill.contourCount;
  int32_t minX, minY, maxX, maxY;
  if (!store->GetBounds(minX, minY, maxX, maxY, true))
    return;
  const int32_t ox = job.GridOriginX(), oy = job.GridOriginY();
  const int64_t midY = (int64_t(minY) + maxY) / 2;
  // The rows whose centres lie strictly between minY and maxY. With a grid of 100, origin 0 and
  // bounds 100 to 300 that is row 2 alone.
  const int firstRow = IndexAtOrBelow(job, double(minY) + oy) + 1;
  const int lastRow = IndexAtOrBelow(job, double(maxY) + oy - 1);
  // The cells a row or column can reach; one that may write none of them is left out.
  const int lowColumn = IndexAtOrBelow(job, double(minX) + ox) - 1, highColumn = IndexAtOrBelow(job, double(maxX) + ox) + 2;
  const int lowRow = IndexAtOrBelow(job, double(minY) + oy) - 1, highRow = IndexAtOrBelow(job, double(maxY) + oy) + 2;
  // If a range comes out reversed, the box test would mean nothing; then no line is left out and
  // all of them are cut.
  const bool mayLeaveOut = lowColumn <= highColumn && lowRow <= highRow;
  // A table pays for itself only over a few lines that are painted; the cuts are the
  // same either way.
  int paintedRows = 0;
  for (int row = firstRow; row <= lastRow && paintedRows <= kArCutTableLines; ++row)
    if (!mayLeaveOut || job.matrix.BoxWritable(lowColumn, row, highColumn, row))
      ++paintedRows;
  if (paintedRows > kArCutTableLines)
    PrepareCutTable(job, false, true);
  MiddleOutward(firstRow, lastRow, [&](int row) {
    if (mayLeaveOut && !job.matrix.BoxWritable(lowColumn, row, highColumn, row))
      return;
    const int32_t centre = Centre(job, row, oy);
    const int64_t m = centre - midY;
    // The scan line lies one unit further from the middle than the row's centre, so that both
    // halves of a shape are treated alike: with midY 250, centre 200 is scanned at 199 and centre
    // 300 at 301.
    FillGridRow(job, m < 0 ? centre - 1 : m == 0 ? centre : centre + 1, row);
  });
  // The row table has to go before the column pass, which cuts in the other direction and through
  // the first contour only.
  DropCutTable(job);
  if (job.paint.mode != 0)
    return;
  const int64_t midX = (int64_t(minX) + maxX) / 2;
  const int firstColumn = IndexAtOrBelow(job, double(minX) + ox) + 1;
  int paintedColumns = 0;
  for (int column = firstColumn; Centre(job, column, ox) < maxX && paintedColumns < kArCutTableLines; ++column)
    if (!mayLeaveOut || job.matrix.BoxWritable(column, lowRow, column, highRow))
      ++paintedColumns;
  if ((int64_t(maxX) - minX) / std::max(1.0, Grid(job)) >= kArCutTableLines && paintedColumns >= kArCutTableLines)
    PrepareCutTable(job, true, false);
  for (int column = firstColumn; Centre(job, column, ox) < maxX; ++column) {
    if (mayLeaveOut && !job.matrix.BoxWritable(column, lowRow, column, highRow))
      continue;
    const int32_t centre = Centre(job, column, ox);
    const int64_t m = centre - midX;
    FillThinColumnRuns(job, m < 0 ? centre - 1 : m == 0 ? centre : centre + 1, column);
  }
  DropCutTable(job);
}

// The runs between the cuts get a depth: the outermost ring n - 1, falling by one with each
// contour entered down to 0 inside the first contour, then rising again on the way out.
void FillGridRow(cAutoMain& job, int32_t scanY, int row)
{
  CutContoursAtY(job, scanY);
  tArFillState& fill = job.fill;
  const int c = fill.cutCount;
  if (c < 2)
    return;
  const int32_t ox = job.GridOriginX();
  const int n = fill.contourCount;
  int e = n - 1;
  int s = -1;
  int f = IndexAtOrBelow(job, double(fill.cuts[0]) + ox) + 1;
  for (int i = 1; i < c; ++i) {
    // The turning point comes from the number of cuts, as a line need not reach the inner
    // contours. With 3 contours, 6 cuts give depths 2 1 0 1 2, while 4 cuts miss the innermost
    // contour and give 2 1 2.
    if (e == n - c / 2)
      s = -s;
    const int32_t cut = fill.cuts[i];
    // A centre on the cut belongs to the outer run.
    const int last =
        s < 0 ? IndexAtOrBelow(job, double(cut) + ox) : IndexAtOrBelow(job, double(cut) + ox - 1);
    // Rings without a centre in the run simply paint nothing; only depth 0 goes on to the branch
    // below, which keeps thin copper from vanishing between two centres.
    if (e != 0 || last >= f) {
      MiddleOutward(f, last, [&](int column) { job.PaintCell(column, row, e); });
      f = std::max(f, last + 1);
    } else if (job.paint.mode == 0) {
      // No centre in the run: the cell nearer to its middle.
      if (Centre(job, last, ox) + job.GridMargin() > Midpoint(fill.cuts[i - 1], cut)) {
        job.PaintCell(last, row, 0);
        f = last;
      } else {
        job.PaintCell(f, row, 0);
      }
    }
    e += s;
    // One contour has no ring: its runs are copper and gaps by turns, however many
    // there are, where the walk above would go on sinking below the gaps' depth.
    if (n == 1)
      e = (i % 2 == 1) ? -1 : 0;
  }
}

// The counterpart of the narrow run in FillGridRow, seen along a column: a bar lying between two
// row centres is cut by no row, but the columns across it find it. A run that reaches row r is
// left alone here.
void FillThinColumnRuns(cAutoMain& job, int32_t scanX, int column)
{
  CutFirstContourAtX(job, scanX);
  tArFillState& fill = job.fill;
  if (fill.cutCount < 2)
    return;
  const int32_t oy = job.GridOriginY();
  int r = IndexAtOrBelow(job, double(fill.cuts[0]) + oy) + 1;
  for (int i = 1; i < fill.cutCount; ++i) {
    const int e = IndexAtOrBelow(job, double(fill.cuts[i]) + oy - 1);
    if (e < r) {
      if (Centre(job, e, oy) + job.GridMargin() > Midpoint(fill.cuts[i - 1], fill.cuts[i]))
        r = e;
      job.PaintCell(column, r, 0);
    }
  }
}

// Turns the first contour by 45 degrees, so that the diagonals of the matrix become horizontal
// lines that CutContoursAtY can cut. The points are overwritten and not turned back: afterwards
// the contour holds (X + Y, Y - X), so the caller cannot use it as an outline any more.
void MarkContourCorners(cAutoMain& job, cContour* store)
{
  tArFillState& fill = job.fill;
  fill.store = store;
  if (!store || store->IsTerminator())
    return;
  cContour& contour = *store;
  const int32_t count = contour.GetCount();
  const int32_t ox = job.GridOriginX(), oy = job.GridOriginY();
  // The cells the lines can reach: line j of the first pass marks cells with x + y = j,
  // of the second y - x = j; a line that may write none of them is left out.
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The bounds have to be taken before the first pass changes the points. They serve only a store
  // of one contour, because the cuts go through all contours while the bounds here stand for one.
  const bool bounded = store->Next()->IsTerminator() && store->GetBounds(minX, minY, maxX, maxY, true);
  const int x1 = IndexAtOrBelow(job, double(minX) + ox) - 2, x2 = IndexAtOrBelow(job, double(maxX) + ox) + 2;
  const int y1 = IndexAtOrBelow(job, double(minY) + oy) - 2, y2 = IndexAtOrBelow(job, double(maxY) + oy) + 2;
  const bool mayLeaveOut = bounded && x1 <= x2 && y1 <= y2;
  auto lineWritable = [&](int32_t j, bool secondPass) {
    if (!mayLeaveOut)
      return true;
    // The stretch of the diagonal inside the box of cells. For columns 2..8, rows 1..5 and j = 9
    // in the first pass, columns 4..8 remain, and with them rows 1..5.
    const int from = secondPass ? std::max(x1, y1 - j) : std::max(x1, j - y2);
    const int to = secondPass ? std::min(x2, y2 - j) : std::min(x2, j - y1);
    if (from > to)
      return true;
    return secondPass ? job.matrix.BoxWritable(from, from + j, to, to + j) : job.matrix.BoxWritable(from, j - to, to, j - from);
  };
  for (int pass = 1; pass <= 2; ++pass) {
    int32_t vMin = 0, vMax = 0;
    for (int32_t i = 0; i < count; ++i) {
      const tPoint p = contour.GetPoint(i);
      int32_t u, v;
      if (pass == 1) {
        const int64_t X = int64_t(p.x) + ox, Y = int64_t(p.y) + oy;
        u = int32_t(X - Y);
        v = int32_t(X + Y);
      } else {
        // Turns the result of the first pass by another 90 degrees: from (X - Y, X + Y) to (X + Y,
        // Y - X). The second pass therefore depends on the first having run.
        u = p.y;
        v = -p.x;
      }
      contour.SetPoint(i, u, v);
      if (i == 0 || v < vMin)
        vMin = v;
      if (i == 0 || v > vMax)
        vMax = v;
    }
    fill.rotationSign = pass == 1 ? 1 : -1;
    const int32_t firstLine = GridFloor(job, vMin) + 1, lastLine = GridFloor(job, double(vMax) - 1);
    if (lastLine - firstLine >= kArCutTableLines)
      PrepareCutTable(job, false, true);
    for (int32_t j = firstLine; j <= lastLine; ++j)
      if (lineWritable(j, pass == 2))
        MarkCornerRow(job, GridRound(job, j), j, pass == 2);
    // The next pass moves the points, which would leave the table with edges that no longer exist.
    DropCutTable(job);
  }
}

// Looks at the first two cuts of the line only. The first pass marks along the whole stretch
// between them; the second marks nothing but stretches too short for a full step.
void MarkCornerRow(cAutoMain& job, int32_t line, int32_t index, bool secondPass)
{
  tArFillState& fill = job.fill;
  CutContoursAtY(job, line);
  if (fill.cutCount < 2)
    return;
  const int32_t cut0 = fill.cuts[0], cut1 = fill.cuts[1];
  const int32_t d = GridFloor(job, cut0);
  int32_t last = GridFloor(job, double(cut1) - 1);
  const int32_t g = ((d - index) % 2 == 0) ? d : d + 1;
  int32_t i = g + 1;
  if (last < i) {
    if (GridRound(job, g) >= cut1)
      i = g - 1;
    else if (cut0 >= GridRound(job, g))
      last = i;
    else
      return;
  } else if (secondPass) {
    return;
  }
  // Undoes the turn of the current pass: the column is half of k + index in the first pass and
  // half of k - index in the second. k goes in steps of two because one cell along a diagonal
  // changes the turned coordinate by two.
  const int sign = fill.rotationSign;
  for (int32_t k = i; k <= last; k += 2)
    job.PaintCell((k + index * sign) / 2, (index - k * sign) / 2, 10);
}

// Tests the first contour only, and a point on its outline counts as inside. The call replaces
// job.fill.store and the cuts, so it must not come between setting up a conversion and using its
// cuts.
bool PointInContour(cAutoMain& job, int32_t x, int32_t y, cContour* store)
{
  tArFillState& fill = job.fill;
  fill.store = store;
  fill.cutCount = 0;
  if (!store || store->IsTerminator())
    return false;
  const cContour& contour = *store;
  const int32_t count = contour.GetCount();
  if (count < 2)
    return false;
  int32_t minY = contour.GetPoint(0).y, maxY = minY;
  for (int32_t i = 1; i < count; ++i) {
    minY = std::min(minY, contour.GetPoint(i).y);
    maxY = std::max(maxY, contour.GetPoint(i).y);
  }
  if (y < minY || y > maxY)
    return false;
  int64_t d = 0;
  for (int32_t i = count - 2; i >= 0; --i) {
    const int64_t dy = int64_t(contour.GetPoint(i + 1).y) - contour.GetPoint(i).y;
    if (dy != 0 || contour.GetPoint(i + 1).x != contour.GetPoint(i).x) {
      d = dy;
      break;
    }
  }
  int32_t touching[kArMaxCuts];
  int touchCount = 0;
  // A reference, so that SortCuts, which reads the count from job.fill, sees the cuts added here.
  int& cuts = fill.cutCount;
  for (int32_t i = 0; i + 1 < count && cuts < kArMaxCuts && touchCount < kArMaxCuts; ++i) {
    const tPoint p0 = contour.GetPoint(i), p1 = contour.GetPoint(i + 1);
    const int64_t dy = int64_t(p1.y) - p0.y;
    if (dy == 0) {
      d = 0;
      // Edges along the line give no cut of their own; their left end is remembered to join the
      // runs on both sides of them later.
      if (p0.y == y)
        touching[touchCount++] = std::min(p0.x, p1.x);
      continue;
    }
    if (y == p0.y) {
      if (!((dy > 0 && d > 0) || (dy < 0 && d < 0)))
        fill.cuts[cuts++] = p0.x;
    } else if (y == p1.y) {
      fill.cuts[cuts++] = p1.x;
    } else if ((y > p0.y && y < p1.y) || (y < p0.y && y > p1.y)) {
      fill.cuts[cuts++] =
          p1.x == p0.x
              ? p0.x
              : int32_t(p0.x +
                        int64_t(std::trunc(double(y - p0.y) * double(int64_t(p1.x) - p0.x) / double(dy))));
    }
    d = dy;
  }
  SortCuts(job);
  // A horizontal edge on the line closes the run that ends at it.
  for (int t = touchCount - 1; t >= 0; --t) {
    const int32_t* found = std::find(fill.cuts, fill.cuts + cuts, touching[t]);
    const int position = int(found - fill.cuts);
    // At an odd position the cut ends a run, so the edge bridges the gap to the next one. Cuts 0
    // 10 20 30 with an edge from 10 to 20 become 0 30, and a point at 15 on that edge is found
    // inside.
    if (position < cuts && position % 2 == 1) {
      for (int k = position; k + 2 < cuts; ++k)
        fill.cuts[k] = fill.cuts[k + 2];
      cuts -= 2;
    }
  }
  for (int k = cuts - 1; k >= 1; k -= 2)
    if (x >= fill.cuts[k - 1] && x <= fill.cuts[k])
      return true;
  return false;
}

// ---- polygons

cPolygonAutoRouter::cPolygonAutoRouter(cAutoMain& job, const cContour* contour, int32_t capacity)
    : cPolygonCalculator(contour, capacity), m_job(job)
{
}

cPolygonAutoRouter::~cPolygonAutoRouter() = default;

// Calls paint for each cell whose centre lies strictly between a pair of crossings; a centre on
// the outline is left out. With clipped set, lines on which the matrix may write nothing are
// skipped before their crossings are worked out.
template <class Cell> void cPolygonAutoRouter::ScanCells(bool clipped, Cell paint)
{
  int32_t minX, minY, maxX, maxY;
  if (!contours || !contours->GetBounds(minX, minY, maxX, maxY, true))
    return;
  const int32_t ox = m_job.GridOriginX(), oy = m_job.GridOriginY();
  // Across the longer side: fewer lines, longer runs.
  const bool columns = int64_t(maxX) - minX < int64_t(maxY) - minY;
  // From here on, line counts across the scan and run along it; the two are put back into column
  // and row order only at the call of paint.
  const int32_t lineOrigin = columns ? ox : oy, runOrigin = columns ? oy : ox;
  const int32_t lineMin = columns ? minX : minY, lineMax = columns ? maxX : maxY;
  // The cells a line can reach; a line that may write none of them is left out.
  const int runLow = IndexAtOrBelow(m_job, double(columns ? minY : minX) + runOrigin);
  const int runHigh = IndexAtOrBelow(m_job, double(columns ? maxY : maxX) + runOrigin) + 1;
  for (int line = IndexAtOrBelow(m_job, double(lineMin) + lineOrigin) + 1;
       Centre(m_job, line, lineOrigin) < lineMax; ++line) {
    if (clipped && runLow <= runHigh &&
        !(columns ? m_job.matrix.BoxWritable(line, runLow, line, runHigh)
                  : m_job.matrix.BoxWritable(runLow, line, runHigh, line)))
      continue;
    const int32_t at = Centre(m_job, line, lineOrigin);
    const int32_t n = columns ? GetCrossingsY(at) : GetCrossingsX(at);
    for (int32_t k = 0; k + 1 < n; k += 2) {
      const int32_t low = GetCrossing(k), high = GetCrossing(k + 1);
      for (int run = IndexAtOrBelow(m_job, double(low) + runOrigin) + 1; Centre(m_job, run, runOrigin) < high;
           ++run) {
        if (columns)
          paint(line, run);
        else
          paint(run, line);
      }
    }
  }
}

// A null contour keeps the one the object already holds. The cost flag changes only what is
// written, not which cells are found.
void cPolygonAutoRouter::FillGrid(const cContour* contour, bool costFlag)
{
  if (contour)
    contours = contour;
  ScanCells(true, [&](int column, int row) {
    if (costFlag)
      m_job.PaintCostCell(column, row);
    else
      m_job.PaintCell(column, row, 0);
  });
}

void cPolygonAutoRouter::FillHatchGrid(const cContour* contour, int32_t spacing, int32_t band)
{
  if (contour)
    contours = contour;
  const int32_t ox = m_job.GridOriginX(), oy = m_job.GridOriginY();
  // The distance to the nearest multiple of spacing, on either side: with spacing 1000 and band
  // 100, 930 is 70 away and counts. Spacing must not be 0. The lines are counted from the board's
  // zero, not the matrix origin, as OnNearestHatchLine does.
  const auto nearLine = [spacing, band](int32_t at) {
    const int64_t m = std::llabs(int64_t(at)) % spacing;
    return std::min<int64_t>(m, spacing - m) <= band;
  };
  ScanCells(true, [&](int column, int row) {
    if (nearLine(Centre(m_job, column, ox)) || nearLine(Centre(m_job, row, oy)))
      m_job.PaintCell(column, row, 0);
  });
}

// Scans unclipped, so the callback also gets cells the matrix would not let a painting write.
void cPolygonAutoRouter::ForEachCell(const std::function<void(int column, int row)>& cell)
{
  ScanCells(false, cell);
}

