/*
 * Repaints only those tiles of the routing matrix that can differ from a full painting.
 * BeginPaintRecords, a PaintAndRecord per list and EndPaintRecords leave each list's print,
 * reached tiles and step boxes in job.repaintRecords. RepaintMatrix compares these with the
 * present layout, gathers the stale tiles, clears them and paints them again in the recorded
 * order, or falls back to BuildMatrix. cArOutlineCells works apart from this: it stores rasterised
 * cells as sorted row runs under a hashed key.
 */
#include "autorouter/arrepaint.h"

#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstat.h"
#include "geometry/contour.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// FNV-1a over bytes.
class cArPrintHash
{
public:
  void Bytes(const void* data, size_t size)
  {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_hash ^= p[i];
      m_hash *= 0x100000001B3ull;
    }
  }
  template <class T> void Value(const T& value) { Bytes(&value, sizeof value); }
  // A record of a list without its link, which is the first member of every record.
  template <class T> void Record(const T& record, size_t from = sizeof(void*))
  {
    Bytes(reinterpret_cast<const uint8_t*>(&record) + from, sizeof(T) - from);
  }
  template <class T> void List(const T* first)
  {
    uint32_t count = 0;
    for (const T* r = first; r; r = r->next, ++count)
      Record(*r);
    // The count keeps neighbouring lists apart and gives an empty list a trace of its own.
    Value(count);
  }
  uint64_t Result() const { return m_hash; }

private:
  uint64_t m_hash = 0xCBF29CE484222325ull;
};

void ArPrintContours(cArPrintHash& hash, const cContour* contour)
{
  for (const cContour* c = contour; c && !c->IsTerminator(); c = c->Next()) {
    hash.Value(c->GetCount());
    hash.Value(c->GetFlags());
    hash.Bytes(c->Records() + 2, sizeof(int32_t) * 2 * size_t(c->GetCount()));
  }
  hash.Value(int32_t(0));
}

void ArPrintSegment(cArPrintHash& hash, const tSegment& segment)
{
  hash.Value(uint8_t(segment.flags & (kSegKindMask | kSegPresent)));
  hash.List(segment.wires);
  hash.List(segment.vias);
  hash.List(segment.pads);
  hash.List(segment.smds);
  hash.List(segment.circles);
  hash.List(segment.rects);
  hash.List(segment.arcs);
  uint32_t polygons = 0;
  for (const tArPolygon* p = segment.polygons; p; p = p->next, ++polygons) {
    hash.Record(*p, offsetof(tArPolygon, halfWidth));
    ArPrintContours(hash, p->contour);
  }
  hash.Value(polygons);
}

// Painted with the tiles and the steps' cells recorded.
void ArRecordReach(cAutoMain& job, tSignal& signal, tArPaintUnit& unit)
{
  tArRepaintRecords& r = job.repaintRecords;
  r.reached.Reset(job.matrix.TileCount());
  unit.steps.clear();
  r.steps = &unit.steps;
  r.recordSteps = true;
  job.matrix.SetTouchRecorder(&r.reached);
  AddSignalToMatrix(job, signal);
  job.matrix.SetTouchRecorder(nullptr);
  // The pointer leads into unit, which PaintAndRecord moves away after this call, so it must not
  // outlast the painting.
  r.steps = nullptr;
  r.recordSteps = false;
  unit.tiles = r.reached.tiles;
}

} // namespace

uint64_t ArPaintPrint(cAutoMain& job, const tSignal& signal)
{
  const tSegment* segments = signal.segments;
  cArPrintHash hash;
  hash.Value(int32_t(signal.netClass));
  // The sizes the signal is grown by against the class being routed: a change of class
  // that leaves them as they were leaves its painting as it was.
  const tArPaintContext saved = job.paint;
  // The clearances are worked out in job.paint itself, so the caller's context is saved before and
  // put back once the sizes are hashed.
  SetupClearances(job, signal);
  const tArPaintContext& p = job.paint;
  const int32_t sizes[] = {p.wire, p.wireToPad, p.padToVia, p.viaToVia, p.wireToVia, p.halo};
  hash.Value(sizes);
  hash.Value(p.viaSize);
  job.paint = saved;
  uint32_t count = 0;
  for (const tSegment* s = segments; s; s = s->next, ++count) {
    for (const tSegment* piece = s; piece; piece = piece->chain)
      ArPrintSegment(hash, *piece);
    // Ends a chain: segments A and B side by side give A, FF, B, FF, while B chained to A gives A,
    // B, FF.
    hash.Value(uint8_t(0xFF));
  }
  hash.Value(count);
  return hash.Result();
}

std::vector<uint8_t> ArPaintKey(const cAutoMain& job)
{
  std::vector<uint8_t> key;
  auto add = [&key](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    key.insert(key.end(), p, p + size);
  };
  add(&job.WorkingRecord(), sizeof(tArPassParams));
  add(job.LayerOrder(), 16);
  const int32_t values[] = {job.LastRouterLayer(), job.GridOriginX(), job.GridOriginY(), job.GridMargin(),
                            job.ruleDrillDistance, job.matrix.MaxX(), job.matrix.MaxY(), job.matrix.Layers()};
  add(values, sizeof values);
  const cDesignRules* rules = job.designRules;
  add(&rules, sizeof rules);
  return key;
}

void BeginPaintRecords(cAutoMain& job)
{
  tArRepaintRecords& r = job.repaintRecords;
  // Stays false until EndPaintRecords, so half-made records lead RepaintMatrix to a full painting.
  r.valid = false;
  r.units.clear();
  r.key = ArPaintKey(job);
  job.matrix.BeginTileOverflow(nullptr);
}

void PaintAndRecord(cAutoMain& job, tSignal& signal, const void* key)
{
  tArPaintUnit unit;
  unit.key = key;
  unit.print = ArPaintPrint(job, signal);
  ArRecordReach(job, signal, unit);
  job.repaintRecords.units.push_back(std::move(unit));
}

void EndPaintRecords(cAutoMain& job)
{
  tArRepaintRecords& r = job.repaintRecords;
  job.matrix.EndTileOverflow();
  // Changed tiles are found against the reference copy, so the records count only when the matrix
  // kept one.
  r.valid = job.matrix.KeepReference();
  ++r.fullPaintings;
}

void RepaintMatrix(cAutoMain& job, tLayout& layout)
{
  cArTimedShare timed(job, tArTimeShares::paint);
  QMutexLocker lock(job.Mutex());
  ForgetPlanePaintings(job);
  cArMatrix& m = job.matrix;
  tArRepaintRecords& r = job.repaintRecords;
  if (!r.valid || !m.HasReference() || r.key != ArPaintKey(job)) {
    BuildMatrix(job, layout);
    return;
  }
  // The lists must be the recorded ones, in the same order.
  size_t count = 0;
  bool same = true;
  ForEachPaintUnit(layout, [&](tSignal& unit, const void* key, bool signal) {
    if (signal)
      SetSignalFlags(unit, kSegKindMask, kSegObstacle);
    same = same && count < r.units.size() && r.units[count].key == key;
    // Counts on after a mismatch; a list gone from the end shows only in the total, as 4 matching
    // lists against 5 recorded.
    ++count;
  });
  if (!same || count != r.units.size()) {
    BuildMatrix(job, layout);
    return;
  }
  const size_t tileCount = size_t(m.TileCount());
  r.tiles.assign(tileCount, 0);
  // A clip that admits no tile: a changed list is run through the painter to learn its tiles and
  // boxes while the cells stay as they are.
  r.none.assign(tileCount, 0);
  m.MarkChangedTiles(r.tiles);
  size_t index = 0;
  ForEachPaintUnit(layout, [&](tSignal& unit, const void*, bool) {
    tArPaintUnit& recorded = r.units[index++];
    const uint64_t print = ArPaintPrint(job, unit);
    if (print == recorded.print)
      return;
    // Old tiles are marked before ArRecordReach overwrites them, the new ones after: a wire moved
    // from tile 3 to tile 7 must vanish from 3 and appear in 7.
    for (int tile : recorded.tiles)
      r.tiles[size_t(tile)] = 1;
    m.SetPaintClip(r.none.data());
    ArRecordReach(job, unit, recorded);
    m.SetPaintClip(nullptr);
    for (int tile : recorded.tiles)
      r.tiles[size_t(tile)] = 1;
    recorded.print = print;
  });

  m.inexactRemovals = 0;
  BeginMatrixCount(job);
  // Cells gather the shares of many lists, so marked tiles start empty and take every share again.
  m.ClearTiles(r.tiles);
  m.BeginTileOverflow(&r.tiles);
  m.SetPaintClip(r.tiles.data());
  index = 0;
  ForEachPaintUnit(layout, [&](tSignal& unit, const void*, bool signal) {
    tArPaintUnit& recorded = r.units[index++];
    // A list on tiles 3 and 9 with only 3 marked is painted as a whole; the clip shields 9, which
    // would otherwise count it twice.
    if (std::any_of(recorded.tiles.begin(), recorded.tiles.end(), [&](int tile) { return r.tiles[size_t(tile)] != 0; })) {
      r.steps = &recorded.steps;
      r.stepIndex = 0;
      AddSignalToMatrix(job, unit);
      r.steps = nullptr;
    }
    if (signal)
      MatrixSignalPainted(job);
  });
  m.SetPaintClip(nullptr);
  m.EndTileOverflow();
  // The other tiles equalled the reference and were not written, so renewing the marked ones makes
  // the whole copy current.
  m.KeepReferenceTiles(r.tiles);
  ++r.regionPaintings;
  r.regionTiles += uint64_t(std::count(r.tiles.begin(), r.tiles.end(), uint8_t(1)));
  EndMatrixCount(job);
}

uint64_t cArOutlineCells::Hash(const int32_t* key, size_t words)
{
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ words;
  for (size_t i = 0; i < words; ++i) {
    hash ^= uint32_t(key[i]);
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  return hash;
}

const cArOutlineCells::tRun* cArOutlineCells::Find(const int32_t* key, size_t words, size_t& runs) const
{
  runs = 0;
  const auto found = m_first.find(Hash(key, words));
  if (found == m_first.end())
    return nullptr;
  // Entries sharing a hash are chained by index, -1 ending the chain, and the key's words decide.
  // The returned pointer holds only until Keep or Clear changes m_runs.
  for (int32_t i = found->second; i >= 0; i = m_entries[size_t(i)].next) {
    const tEntry& e = m_entries[size_t(i)];
    if (e.words == words && std::memcmp(m_keys.data() + e.key, key, words * sizeof(int32_t)) == 0) {
      runs = e.runs;
      return m_runs.data() + e.run;
    }
  }
  return nullptr;
}

bool cArOutlineCells::Keep(const int32_t* key, size_t words, const std::vector<tArPaintLog::tRun>& cells)
{
  // tEntry holds the word count in 8 bits.
  if (words > 255)
    return false;
  // Row, then kind, then column: the cells of a kind in a row lie side by side. A cell
  // handed on twice stays twice.
  m_sort.clear();
  for (const tArPaintLog::tRun& run : cells) {
    const int dx = run.along == 1 ? 1 : 0, dy = run.along == 2 ? 1 : 0;
    // Packs row, kind and column into 16 bits each. Flipping the sign bit of kind makes negative
    // kinds sort before positive ones as unsigned numbers: row 2, kind 0, column 5 becomes
    // 0x280000005.
    for (int k = 0; k < int(run.count); ++k)
      m_sort.push_back((uint64_t(uint16_t(run.y + k * dy)) << 32) | (uint64_t(uint16_t(run.kind ^ INT16_MIN)) << 16) |
                       uint16_t(run.x + k * dx));
  }
  std::sort(m_sort.begin(), m_sort.end());
  const size_t first = m_runs.size();
  for (const uint64_t cell : m_sort) {
    const auto y = int16_t(uint16_t(cell >> 32)), x = int16_t(uint16_t(cell));
    const auto kind = int16_t(uint16_t(cell >> 16) ^ uint16_t(INT16_MIN));
    // Only runs of this record may grow, not the last one of the record before.
    if (m_runs.size() > first) {
      tRun& last = m_runs.back();
      // Columns 5, 5, 6 become the runs (5, count 1) and (5, count 2), since the second 5 does not
      // follow the first.
      if (last.y == y && last.kind == kind && last.x + int(last.count) == x && last.count < UINT16_MAX) {
        ++last.count;
        continue;
      }
    }
    m_runs.push_back(tRun{x, y, 1, kind});
  }
  const size_t runs = m_runs.size() - first;
  // Bytes() already includes the new runs here, and offsets must fit the 32-bit fields of tEntry.
  // On refusal Clear also removes the runs just added.
  if (Bytes() + words * sizeof(int32_t) + sizeof(tEntry) > m_limit || m_keys.size() + words > UINT32_MAX ||
      m_runs.size() > UINT32_MAX) {
    Clear();
    ++drops;
    return false;
  }
  const uint64_t hash = Hash(key, words);
  tEntry e{uint32_t(m_keys.size()), uint32_t(first), uint32_t(runs), -1, uint8_t(words)};
  m_keys.insert(m_keys.end(), key, key + words);
  const auto placed = m_first.try_emplace(hash, int32_t(m_entries.size()));
  if (!placed.second) {
    e.next = placed.first->second;
    placed.first->second = int32_t(m_entries.size());
  }
  m_entries.push_back(e);
  return true;
}

void cArOutlineCells::UseFrame(const tFrame& frame)
{
  if (frame == m_frame)
    return;
  // The frame is no part of the keys, so without this Find would return cells made for another
  // grid.
  Clear();
  m_frame = frame;
}

void cArOutlineCells::Clear()
{
  // Fresh containers give the memory back, which clear() need not do; the frame, the limit and the
  // counters stay.
  m_first = std::unordered_map<uint64_t, int32_t>();
  m_entries = std::vector<tEntry>();
  m_keys = std::vector<int32_t>();
  m_runs = std::vector<tRun>();
  m_sort = std::vector<uint64_t>();
}
