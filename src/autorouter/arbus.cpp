/*
 * Finds contacts of the same signal that line up in grid rows or columns and gives their segments
 * running group numbers. Every contact inside the area becomes a record that sits in one row list
 * and one column list, with extra links to its neighbours of the same signal. Each record is then
 * classed as belonging to its row, its column or neither, and rows and columns are walked to start
 * a bus and extend it to adjoining lines. The records link to each other by address, so all must
 * be collected before any is linked, and classing must be complete before the walks begin.
 */
#include "autorouter/arbus.h"

#include "autorouter/armain.h"
#include "autorouter/arstruct.h"

#include <algorithm>
#include <cmath>
#include <new>

// Both values are the highest cell indexes, not counts, so the tables need one slot more and the
// loops include them.
cBusSearch::cBusSearch(cAutoMain& job, int columns, int rows) : m_job(job), m_maxColumn(columns), m_maxRow(rows) {}

bool cBusSearch::Fits() const
{
  return m_maxColumn >= 0 && m_maxRow >= 0 && m_maxColumn < kArBusTableSize && m_maxRow < kArBusTableSize;
}

bool cBusSearch::Allocate()
{
  try {
    m_rows.assign(size_t(m_maxRow) + 1, nullptr);
    m_columns.assign(size_t(m_maxColumn) + 1, nullptr);
    // Marks and counts hold two halves, kind 0 first and kind 1 from kArBusTableSize on.
    m_marks.assign(2 * size_t(kArBusTableSize), 0);
    m_counts.assign(2 * size_t(kArBusTableSize), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool cBusSearch::AddEndpoint(uint16_t signal, tSegment* segment, int32_t x, int32_t y, bool candidate)
{
  const int column = m_job.GridCellOf(x, m_job.GridOriginX());
  const int row = m_job.GridCellOf(y, m_job.GridOriginY());
  // A contact off the routing area lines up with nothing.
  if (column < 0 || row < 0 || column > m_maxColumn || row > m_maxRow)
    return true;
  tEndpoint record;
  record.signal = signal;
  // State 0 can still be numbered. State 3 never is, but such a contact still counts when its
  // signal's lines are classed.
  record.state = candidate ? 0 : 3;
  record.segment = segment;
  record.row = int16_t(row);
  record.column = int16_t(column);
  try {
    m_records.push_back(record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void cBusSearch::InsertInLine(int kind, tEndpoint* record)
{
  tEndpoint** link = kind == 0 ? &m_rows[size_t(record->row)] : &m_columns[size_t(record->column)];
  // Equal coordinates are passed over, so contacts in the same place keep the order in which they
  // were inserted.
  const int at = Coordinate(kind, record);
  while (*link && Coordinate(kind, *link) <= at)
    link = &(*link)->next[kind];
  record->next[kind] = *link;
  *link = record;
}

void cBusSearch::LinkSameSignal()
{
  std::vector<tEndpoint*> last;
  for (int kind = 0; kind < 2; ++kind) {
    const int lines = kind == 0 ? m_maxRow : m_maxColumn;
    for (int index = 0; index <= lines; ++index) {
      for (tEndpoint* r = Head(kind, index); r; r = r->next[kind]) {
        if (last.size() <= r->signal)
          last.resize(size_t(r->signal) + 1, nullptr);
        if (tEndpoint* previous = last[r->signal]) {
          previous->nextSame[kind] = r;
          r->prevSame[kind] = previous;
        }
        last[r->signal] = r;
      }
      // Entries touched by this line are cleared again, otherwise a signal's last contact here
      // would be linked to its first one in the next line.
      for (tEndpoint* r = Head(kind, index); r; r = r->next[kind])
        last[r->signal] = nullptr;
    }
  }
}

bool cBusSearch::CollectEndpoints()
{
  if (!m_job.layout)
    return true;
  for (tSignal* signal = m_job.layout->signalList; signal; signal = signal->next) {
    if (!m_job.PollStop())
      return false;
    for (tSegment* segment = signal->segments; segment; segment = segment->next) {
      const bool candidate = IsLoneContact(*segment);
      for (tPad* pad = segment->pads; pad; pad = pad->next)
        if (!AddEndpoint(signal->number, segment, pad->x, pad->y, candidate))
          return false;
      for (tSmd* smd = segment->smds; smd; smd = smd->next)
        if (!AddEndpoint(signal->number, segment, smd->x, smd->y, candidate))
          return false;
    }
  }
  // The records stay where they are from here on: the lines link them.
  uint16_t highest = 0;
  for (tEndpoint& r : m_records)
    highest = std::max(highest, r.signal);
  // Signal numbers are used directly as indexes, so a highest number of 7 needs 8 slots.
  m_bySignal.assign(size_t(highest) + 1, {});
  for (tEndpoint& r : m_records) {
    InsertInLine(0, &r);
    InsertInLine(1, &r);
    m_bySignal[r.signal].push_back(&r);
  }
  LinkSameSignal();
  return true;
}

void cBusSearch::CountSignalInLines(uint16_t signal)
{
  // Only the slots used by the previous signal are zeroed, which spares clearing the whole table
  // for every signal.
  if (m_countedSignal >= 0)
    for (const tEndpoint* r : m_bySignal[size_t(m_countedSignal)]) {
      m_counts[size_t(r->row)] = 0;
      m_counts[size_t(kArBusTableSize + r->column)] = 0;
    }
  for (const tEndpoint* r : m_bySignal[signal]) {
    ++m_counts[size_t(r->row)];
    ++m_counts[size_t(kArBusTableSize + r->column)];
  }
  m_countedSignal = signal;
}

int cBusSearch::CountInLine(int kind, int index) const
{
  return m_counts[size_t(kind * kArBusTableSize + index)];
}

void cBusSearch::ClassifyEndpoints(tEndpoint* record)
{
  for (tEndpoint* r = record; r; r = r->nextSame[1]) {
    // The signal must be the one last counted. One contact in the column and two in the row give
    // class 0; a single one in both gives class 2. A tie of two or more follows the previous
    // contact in the column, then in the row, which works because columns are classed from left to
    // right.
    const int a = CountInLine(1, r->column), b = CountInLine(0, r->row);
    if (a < b)
      r->cls = 0;
    else if (a > b)
      r->cls = 1;
    else if (a < 2)
      r->cls = 2;
    else if (r->prevSame[1] && r->prevSame[1]->cls == 1)
      r->cls = 1;
    else if (r->prevSame[0] && r->prevSame[0]->cls == 0)
      r->cls = 0;
    else
      r->cls = 2;
  }
}

void cBusSearch::Mark(int kind, const tEndpoint* r)
{
  const int index = kind * kArBusTableSize + Coordinate(kind, r);
  if (!m_marks[size_t(index)]) {
    m_marks[size_t(index)] = 1;
    m_markedIndex.push_back(index);
  }
}

bool cBusSearch::Marked(int kind, const tEndpoint* r) const
{
  return m_marks[size_t(kind * kArBusTableSize + Coordinate(kind, r))] != 0;
}

void cBusSearch::ClearMarks()
{
  for (int index : m_markedIndex)
    m_marks[size_t(index)] = 0;
  m_markedIndex.clear();
}

void cBusSearch::AssignBusNumber(tEndpoint* record)
{
  record->state = 1;
  // Numbers rise by one within a run until 32766, which all later contacts then share.
  record->segment->group = int16_t(std::min(m_counter, 32766));
  if (m_counter < 32766)
    ++m_counter;
}

void cBusSearch::MarkChain(int kind, tEndpoint* record)
{
  for (tEndpoint* r = record; r && r->cls == kind; r = r->nextSame[kind]) {
    if (r->state == 0)
      AssignBusNumber(r);
    Mark(kind, r);
  }
}

// Recursion reaches the earliest open contact of the chain, skips one number there and numbers
// forwards on the way back. With the counter at 10, a chain of three gets 11, 12 and 13.
bool cBusSearch::ChainBack(int kind, tEndpoint* record)
{
  if (!record || record->state != 0 || record->cls != kind)
    return false;
  if (!ChainBack(kind, record->prevSame[kind]))
    ++m_counter;
  AssignBusNumber(record);
  return true;
}

// The reference is the first open contact lined up with a mark from the starting line. Alone it
// stays unnumbered and the result is false, which ends the extension. With the counter at 20 and
// one more contact of its signal behind it, the two get 21 and 22, and the counter ends at 24 to
// leave a gap.
bool cBusSearch::ExtendBus(int kind, int index)
{
  tEndpoint* reference = nullptr;
  bool numbered = false;
  for (tEndpoint* r = Head(kind, index); r; r = r->next[kind]) {
    if (r->state != 0 || r->cls != kind)
      continue;
    if (!reference) {
      if (!Marked(kind, r))
        continue;
      reference = r;
      if (ChainBack(kind, r->prevSame[kind])) {
        AssignBusNumber(r);
        numbered = true;
      }
      continue;
    }
    if (r->signal != reference->signal)
      continue;
    if (reference->state == 0) {
      ++m_counter;
      AssignBusNumber(reference);
    }
    AssignBusNumber(r);
    numbered = true;
  }
  if (numbered)
    ++m_counter;
  return numbered;
}

bool cBusSearch::WalkLine(int kind, int index)
{
  bool started = false;
  for (tEndpoint* r = Head(kind, index); r; r = r->next[kind]) {
    if (r->state != 0)
      continue;
    // Marks belong to one starting contact; old ones would let ExtendBus() line up with an earlier
    // bus.
    ClearMarks();
    if (r->cls == kind) {
      ++m_counter;
      AssignBusNumber(r);
      MarkChain(kind, r->nextSame[kind]);
      Mark(kind, r);
      started = true;
      // Rows are walked downwards, columns to the right.
      if (kind == 0) {
        for (int line = index - 1; line >= 0 && ExtendBus(kind, line); --line) {
        }
      } else {
        for (int line = index + 1; line <= m_maxColumn && ExtendBus(kind, line); ++line) {
        }
      }
    } else if (r->cls == 2) {
      // Class 2 fits neither direction, so the contact is taken out. One of the other direction's
      // class keeps state 0 for its own walk.
      ++m_counter;
      r->state = 2;
    }
  }
  return started;
}

bool cBusSearch::FindBusses()
{
  for (int column = 0; column <= m_maxColumn; ++column) {
    if (!m_job.PollStop())
      return false;
    for (tEndpoint* r = m_columns[size_t(column)]; r; r = r->next[1])
      if (r->cls == 99) {
        if (m_countedSignal != r->signal)
          CountSignalInLines(r->signal);
        ClassifyEndpoints(r);
      }
  }
  uint8_t horizontal = 0xC0 | 10, vertical = 0xC0 | 8;
  // WalkLine() stands on the left of the || so that every line is walked even after a bus has been
  // started.
  if (m_job.FindLayerWithDirection(horizontal))
    for (int row = m_maxRow; row >= 0; --row)
      m_started = WalkLine(0, row) || m_started;
  if (m_job.FindLayerWithDirection(vertical))
    for (int column = 0; column <= m_maxColumn; ++column)
      m_started = WalkLine(1, column) || m_started;
  return true;
}

int SearchBusses(cAutoMain& job, int columns, int rows)
{
  cBusSearch search(job, columns, rows);
  // An area larger than the tables finds no bus; the other passes run as usual.
  if (!search.Fits())
    return 0;
  if (!search.Allocate())
    return -1;
  // Collecting fails on a stop or on lack of memory; PollStop() tells them apart, giving 0 for a
  // stop and -1 for memory.
  if (!search.CollectEndpoints())
    return job.PollStop() ? -1 : 0;
  if (!search.FindBusses())
    return 0;
  // The result is the running counter, which includes skipped numbers, so it is not the number of
  // busses.
  return search.Started() && job.PollStop() ? search.Counter() : 0;
}
