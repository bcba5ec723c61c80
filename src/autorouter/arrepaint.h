// Painting the routing matrix anew where it can differ from a full painting only.
//
// A full painting (BuildMatrix) keeps a copy of the cells it left and, for every list
// it painted (the outlines, restricts and obstacles, then each signal in order), a
// print of what the painter reads of it and the tiles its painting reached. When the
// matrix has to be painted anew, the tiles that need it are those whose cells differ
// from the copy, and those an object list reached before or reaches now whose print
// changed. They are cleared and painted again from every list that reaches them, in
// the full painting's order: each cell sees the same steps as in a full painting, so
// the cells, the saturated counts and the clamped costs come out byte for byte the
// same, and the overflow flags are those the tiles recorded.
#pragma once

#include "autorouter/armatrix.h"
#include "autorouter/arstruct.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

class cAutoMain;

struct tArPaintUnit {
  // The signal, or the head of the layout's list that is painted as one.
  const void* key = nullptr;
  uint64_t print = 0;
  std::vector<int> tiles;
  // The cells each step of its painting reached, in the painting's order.
  std::vector<tArCellBox> steps;
};

// The steps of one painting and the cells they handed to the painter's cell operations,
// in order: painting the same object with the same values again hands on the same cells,
// so a large object (a pour) is rasterised once and then painted from its record.
struct tArPaintLog {
  // Cells of one kind in a line: count cells from (x, y), one column (along 1) or one row
  // (along 2) apart; a single cell has along 0.
  struct tRun {
    int16_t x, y;
    uint16_t count;
    // The run type PaintCell was given, or kArCostCell for PaintCostCell.
    int16_t kind;
    uint8_t along;
  };
  static constexpr int16_t kArCostCell = INT16_MIN;
  std::vector<tRun> runs;
  // Per step: its first run and the paint mode it was painted in.
  std::vector<uint32_t> stepStart;
  std::vector<int8_t> stepMode;
  // The mode each step begins in is read from here.
  const int* mode = nullptr;
  // A step was left out: the record is not the whole painting.
  bool incomplete = false;
  // The cells only go into the record; the painter's operations are left out.
  bool dry = false;
  int maxX = 0, maxY = 0;

  void BeginStep()
  {
    stepStart.push_back(uint32_t(runs.size()));
    stepMode.push_back(int8_t(mode ? *mode : 0));
  }
  // Cells outside the matrix change nothing and are left out.
  void Cell(int x, int y, int kind)
  {
    if (x < 0 || y < 0 || x > maxX || y > maxY)
      return;
    if (!runs.empty() && runs.size() > stepStart.back()) {
      tRun& last = runs.back();
      if (last.kind == kind && last.count < UINT16_MAX) {
        if (last.count == 1 && last.along == 0)
          last.along = (x == last.x + 1 && y == last.y) ? 1 : (x == last.x && y == last.y + 1) ? 2 : 0;
        if ((last.along == 1 && y == last.y && x == last.x + last.count) ||
            (last.along == 2 && x == last.x && y == last.y + last.count)) {
          ++last.count;
          return;
        }
        if (last.count == 1)
          last.along = 0;
      }
    }
    runs.push_back(tRun{int16_t(x), int16_t(y), 1, int16_t(kind), 0});
  }
  size_t Bytes() const { return runs.size() * sizeof(tRun) + stepStart.size() * 5; }
};

// The records of the polygons painted so far, by what their painting depends on.
struct tArPolygonCells {
  struct tEntry {
    std::vector<uint8_t> key;
    tArPaintLog log;
  };
  // The job's values every entry was recorded with (grid, origin, matrix size).
  std::vector<uint8_t> frame;
  std::unordered_map<uint64_t, std::vector<std::unique_ptr<tEntry>>> entries;
  // The record of a painting too large to keep, for that painting only.
  tArPaintLog scratch;
  size_t bytes = 0;
  // Records, taken and replayed.
  uint64_t recorded = 0, replayed = 0;
  void Clear()
  {
    frame.clear();
    entries.clear();
    scratch = tArPaintLog();
    bytes = 0;
  }
};

// What an outline of the painter is made from: the kind of shape and every value its
// contours are built from, without the growth, which the record's key adds. Without
// any (count 0) the outline is not recorded.
struct tArOutlineShape {
  enum eKind : int32_t { pad = 1, smd, rect, roundedLine, circle, via };
  int32_t words[10] = {};
  int count = 0;
  tArOutlineShape() = default;
  tArOutlineShape(eKind kind, std::initializer_list<int32_t> values)
  {
    words[count++] = kind;
    for (int32_t v : values)
      if (count < 10)
        words[count++] = v;
  }
};

// The cells the outlines of pads, SMDs, vias, tracks and the like were rasterised into,
// by the shape, its growths and the way it is rasterised: the same shape rasterised the
// same way hands the painter the same cells, so an object painted again (every signal
// taken out and put back, every region painted anew) is painted from its record. A
// record holds the cells in rows, each cell as often as the rasterising handed it on:
// only the order differs, which the painter's operation on a cell does not depend on
// except where it queues the seeds of a search. The records are kept up to a number of
// bytes per job and all dropped when that is reached.
class cArOutlineCells {
public:
  // Cells from (x, y) along the row, handed on with the run type.
  struct tRun {
    int16_t x, y;
    uint16_t count;
    int16_t kind;
  };
  // What the rasterising reads of the job besides the shape.
  struct tFrame {
    double grid = 0;
    int32_t originX = 0, originY = 0, margin = 0, maxX = -1, maxY = -1;
    bool operator==(const tFrame& o) const
    {
      return grid == o.grid && originX == o.originX && originY == o.originY && margin == o.margin &&
             maxX == o.maxX && maxY == o.maxY;
    }
  };
  // The record of the key, null when there is none.
  const tRun* Find(const int32_t* key, size_t words, size_t& runs) const;
  // Keeps the cells of a painting, in the order they were handed on, as the record of
  // the key; false (nothing kept) past the limit, after which every record is dropped and
  // the next ones start again.
  bool Keep(const int32_t* key, size_t words, const std::vector<tArPaintLog::tRun>& cells);
  // Every record goes when the frame is not the one they were made in.
  void UseFrame(const tFrame& frame);
  void Clear();
  size_t Bytes() const
  {
    return m_keys.size() * sizeof(int32_t) + m_runs.size() * sizeof(tRun) + m_entries.size() * sizeof(tEntry);
  }
  void SetLimit(size_t bytes) { m_limit = bytes; }

  // The log a new record is taken with.
  tArPaintLog scratch;
  // Paintings from a record, rasterisings recorded, rasterisings not recorded, times
  // every record was dropped.
  uint64_t replayed = 0, recorded = 0, unrecorded = 0, drops = 0;

private:
  static uint64_t Hash(const int32_t* key, size_t words);
  struct tEntry {
    uint32_t key, run, runs;
    int32_t next;
    uint8_t words;
  };
  tFrame m_frame;
  std::unordered_map<uint64_t, int32_t> m_first;
  std::vector<tEntry> m_entries;
  std::vector<int32_t> m_keys;
  std::vector<tRun> m_runs;
  // The cells of the painting being kept, as (row, column, kind) for sorting.
  std::vector<uint64_t> m_sort;
  size_t m_limit = size_t(128) << 20;
};

struct tArRepaintRecords {
  bool valid = false;
  // While set, the painter's steps and cells are written into it.
  tArPaintLog* log = nullptr;
  // The job's values the painting depends on, as bytes.
  std::vector<uint8_t> key;
  std::vector<tArPaintUnit> units;
  // Figures: full paintings, paintings of a region, tiles painted in those.
  uint32_t fullPaintings = 0;
  uint32_t regionPaintings = 0;
  uint64_t regionTiles = 0;

  // While a list is painted: the boxes of its steps, recorded or, in a region, read to
  // leave out the steps that reach no tile of the region.
  std::vector<tArCellBox>* steps = nullptr;
  bool recordSteps = false;
  size_t stepIndex = 0;

  // Scratch of one painting.
  std::vector<uint8_t> tiles;
  std::vector<uint8_t> none;
  cArTileSet reached;
};

// The lists of the layout in the order of a full painting: those that belong to no
// signal as signals of class 0 (signal false), then every signal.
template <class Paint> void ForEachPaintUnit(tLayout& layout, Paint paint)
{
  for (tSegment* list : {layout.outlines, layout.routeRestricts, layout.viaRestricts, layout.obstacles}) {
    if (!list)
      continue;
    tSignal pseudo{};
    pseudo.segments = list;
    paint(pseudo, static_cast<const void*>(list), false);
  }
  for (tSignal* signal = layout.signalList; signal; signal = signal->next)
    paint(*signal, static_cast<const void*>(signal), true);
}

// One step of the painter: an outline, the cost rows around a pad or beside a wire, the
// inside of a polygon. The same list painted with the same values takes the same
// steps, so the n-th step reaches the cells it reached when it was recorded.
template <class Step> void ArPaintStep(tArRepaintRecords& records, cArMatrix& matrix, Step step)
{
  std::vector<tArCellBox>* steps = records.steps;
  if (records.log)
    records.log->BeginStep();
  if (steps && records.recordSteps) {
    records.reached.BeginBox();
    step();
    steps->push_back(records.reached.box);
    return;
  }
  if (steps && records.stepIndex < steps->size()) {
    const tArCellBox& box = (*steps)[records.stepIndex++];
    if (box.Empty() || !matrix.BoxWritable(box.x1, box.y1, box.x2, box.y2)) {
      if (records.log)
        records.log->incomplete = true;
      return;
    }
  }
  step();
}

// What the painter reads of a signal's segments, its class (0 for a list) and the
// clearances and sizes it is painted with against the job's current class.
uint64_t ArPaintPrint(cAutoMain& job, const tSignal& signal);
// The bytes of the job's values the painting depends on.
std::vector<uint8_t> ArPaintKey(const cAutoMain& job);

// Within a full painting: the records start, one list is painted and recorded, the
// records are complete.
void BeginPaintRecords(cAutoMain& job);
void PaintAndRecord(cAutoMain& job, tSignal& signal, const void* key);
void EndPaintRecords(cAutoMain& job);

// The matrix as BuildMatrix paints it, painting only the region that needs it; a full
// painting when the records do not fit the job and its layout any more.
void RepaintMatrix(cAutoMain& job, tLayout& layout);
