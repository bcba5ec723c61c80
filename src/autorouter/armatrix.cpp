/*
 * Keeps the routing grid as one byte array and offers the operations that painting and searching
 * need on it. Cells lie row by row, each with one state byte per layer followed by one cost byte
 * per layer. Objects are first painted as marks, which the count methods turn into small counters;
 * the search works on the low four bits of the state bytes. SaveMatrix only starts a log of
 * overwritten bytes, so while m_noting is set a change must go through Write or be preceded by
 * CopyNotedSnapshot. Tiles divide the grid into squares, so that comparing, clearing and
 * repainting can be limited to the parts that changed.
 */
#include "autorouter/armatrix.h"

#include "files.h"
#include "model/layerset.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <new>

bool cArMatrix::AllocMatrix(int nx, int ny, int lastLayer)
{
  QMutexLocker lock(m_mutex);
  // The notes describe differences from the present cells, so they must become a full copy before
  // those cells are dropped.
  if (m_noting)
    CopyNotedSnapshot();
  // The old block is released before the new one is requested, so the two need not fit in memory
  // together.
  m_cells.clear();
  m_cells.shrink_to_fit();
  // A grid over the limit sets m_outOfMemory as well; m_exceededLimit tells the two cases apart.
  m_exceededLimit = nx > kArMatrixMaxCells || ny > kArMatrixMaxCells;
  if (nx < 0 || ny < 0 || m_exceededLimit || lastLayer < 0 || lastLayer > 15) {
    m_outOfMemory = true;
    return false;
  }
  // Indexes run from 0 to nx + 5 and ny + 5. With nx and ny 10 and lastLayer 1 this is 16 * 16 * 4
  // = 1024 bytes. The factors are widened first, so that the product is not computed in int.
  const size_t size = size_t(nx + 6) * size_t(ny + 6) * size_t(2 * (lastLayer + 1));
  try {
    m_cells.assign(size, 0);
  } catch (const std::bad_alloc&) {
    m_outOfMemory = true;
    return false;
  }
  m_maxX = nx + 5;
  m_maxY = ny + 5;
  m_rowLength = nx + 6;
  m_layers = lastLayer + 1;
  m_lastLayer = uint8_t(lastLayer);
  m_tileColumns = (m_maxX >> kArTileShift) + 1;
  m_tileRows = (m_maxY >> kArTileShift) + 1;
  m_reference = std::vector<uint8_t>();
  m_tileOverflow.assign(size_t(TileCount()), 0);
  // A mask for one row, 0xFF over state bytes and 0 over cost bytes: FF FF 00 00 repeated for two
  // layers. The 8 extra bytes let ForMarkedBox load a whole word at the last byte of a row.
  m_stateBytes.assign(size_t(m_rowLength) * size_t(2 * m_layers) + 8, 0);
  for (size_t i = 0; i < m_stateBytes.size(); ++i)
    m_stateBytes[i] = i % size_t(2 * m_layers) < size_t(m_layers) ? 0xFF : 0;
  return true;
}

void cArMatrix::FreeMatrix()
{
  QMutexLocker lock(m_mutex);
  m_cells = std::vector<uint8_t>();
  m_snapshot = std::vector<uint8_t>();
  m_haveSnapshot = false;
  m_noting = false;
  m_notes = std::vector<uint64_t>();
  // With -1 as the upper bounds Clip rejects every box, so box operations on a freed matrix do
  // nothing.
  m_maxX = m_maxY = -1;
  m_rowLength = m_layers = 0;
  m_tileColumns = m_tileRows = 0;
  m_reference = std::vector<uint8_t>();
  m_tileOverflow = std::vector<uint8_t>();
}

void cArMatrix::ClearMatrix()
{
  // The fill below bypasses the notes, so the saved state has to be copied out first.
  if (m_noting)
    CopyNotedSnapshot();
  std::fill(m_cells.begin(), m_cells.end(), uint8_t(0));
}

namespace {

// More notes than this share of the cells cost more than the copy they stand for.
constexpr size_t kArCellsPerNote = 8;

// The state bytes of the cells (the first layers bytes of each cell's stride) whose
// state is the terminal one or above, found eight bytes at a time: a state nibble of 5
// or more carries into bit 4 when 11 is added, and most words hold none after a search.
// The state bytes' positions repeat every period, a whole number of words.
struct tArStateWords {
  static_assert(kArTerminal == 5, "the carry finds states of 5 and more");
  // Example for one byte: 4 + 11 = 15 leaves bit 4 clear, 5 + 11 = 16 sets it. The largest nibble
  // gives 15 + 11 = 26, which still fits the byte, so no byte disturbs its neighbour.
  static constexpr uint64_t kNibbles = 0x0F0F0F0F0F0F0F0Full, kAdd = 0x0B0B0B0B0B0B0B0Bull,
                            kCarry = 0x1010101010101010ull;
  size_t stride, layers, period, words;
  // Sixteen entries suffice for up to 16 layers: the longest period is that of 15 layers, 4 * 30 =
  // 120 bytes or 15 words.
  uint64_t masks[16] = {};

  explicit tArStateWords(int layerCount)
      : stride(size_t(2 * layerCount)), layers(size_t(layerCount)),
        period(stride % 8 == 0   ? stride
               : stride % 4 == 0 ? 2 * stride
               : stride % 2 == 0 ? 4 * stride
                                 : 8 * stride),
        words(period / 8)
  {
    for (size_t byte = 0; byte < period; ++byte)
      if (byte % stride < layers)
        masks[byte / 8] |= uint64_t(0x10) << (8 * (byte % 8));
  }

  // Visits those state bytes from `from` up to `end` in order, until a visit answers
  // false; state bytes outside whole words are visited whatever their state, so the
  // visit tests the state itself.
  template <class Visitor> bool Visit(const std::vector<uint8_t>& cells, size_t from, size_t end, Visitor visit) const
  {
    size_t address = from;
    // Steps to a multiple of the period, so that the word loop can start with masks[0].
    for (; address < end && address % period != 0; ++address)
      if (address % stride < layers && !visit(address))
        return false;
    for (size_t word = 0; address + 8 <= end; address += 8, word = word + 1 == words ? 0 : word + 1) {
      uint64_t bytes;
      std::memcpy(&bytes, &cells[address], 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      // Makes the byte at the lowest address the lowest one of the word, as the offset computed
      // from the flag bit below expects.
      bytes = __builtin_bswap64(bytes);
#endif
      // Each flag is bit 4 of its byte, so flag bit 20 shifted right by 3 gives byte 2. Clearing
      // the lowest flag each time keeps the visits in address order.
      for (uint64_t flags = ((bytes & kNibbles) + kAdd) & kCarry & masks[word]; flags != 0; flags &= flags - 1)
        if (!visit(address + size_t(__builtin_ctzll(flags) >> 3)))
          return false;
    }
    for (; address < end; ++address)
      if (address % stride < layers && !visit(address))
        return false;
    return true;
  }
};

} // namespace

bool cArMatrix::SaveMatrix()
{
  // Nothing is copied here. A second call drops the earlier notes and makes the present cells the
  // saved ones.
  m_notes.clear();
  m_noting = true;
  m_haveSnapshot = false;
  return true;
}

void cArMatrix::Note(size_t address)
{
  // A note takes 8 bytes, so at one note per 8 cell bytes the log is as large as a full copy.
  // 1048576 bytes allow 131072 notes; small matrices may always use 4096.
  if (m_notes.size() >= std::max<size_t>(4096, m_cells.size() / kArCellsPerNote)) {
    CopyNotedSnapshot();
    return;
  }
  try {
    // Must run before the cell is overwritten, since it stores the old byte: address 0x1234
    // holding 0x05 becomes 0x123405. If the log is full or cannot grow, the snapshot taken instead
    // still sees the old byte too.
    m_notes.push_back((uint64_t(address) << 8) | m_cells[address]);
  } catch (const std::bad_alloc&) {
    CopyNotedSnapshot();
  }
}

void cArMatrix::CopyNotedSnapshot()
{
  m_noting = false;
  m_haveSnapshot = false;
  try {
    if (m_snapshot.size() < m_cells.size())
      m_snapshot.resize(m_cells.size());
    std::copy(m_cells.begin(), m_cells.end(), m_snapshot.begin());
    // Undone from newest to oldest, so that the oldest note of an address wins. If a cell went
    // from 0 to 5 to 9, the notes hold 0 and 5, and the last write puts back 0.
    for (auto note = m_notes.rbegin(); note != m_notes.rend(); ++note)
      m_snapshot[size_t(*note >> 8)] = uint8_t(*note);
    m_haveSnapshot = true;
  } catch (const std::bad_alloc&) {
    // Without memory for the copy the saved state is lost: m_haveSnapshot stays false and
    // RestoreMatrix reports failure.
    m_snapshot = std::vector<uint8_t>();
  }
  m_notes.clear();
}

bool cArMatrix::RestoreMatrix()
{
  if (m_noting) {
    // Written straight to the cells, as going through Write would add notes to the list being
    // walked.
    for (auto note = m_notes.rbegin(); note != m_notes.rend(); ++note)
      m_cells[size_t(*note >> 8)] = uint8_t(*note);
    // The matrix is the saved one again; the notes start anew for another restore.
    m_notes.clear();
    return true;
  }
  if (!m_haveSnapshot || m_snapshot.size() < m_cells.size())
    return false;
  // The snapshot buffer is never shrunk to fit and may be longer than the matrix, so only its
  // leading part is taken. It stays valid for further restores.
  std::copy(m_snapshot.begin(), m_snapshot.begin() + std::ptrdiff_t(m_cells.size()), m_cells.begin());
  return true;
}

void cArMatrix::SetCellState(int x, int y, int l, uint8_t state)
{
  uint8_t& cell = Write(Address(x, y, l));
  cell = uint8_t((cell & 0xF0) | (state & 0x0F));
}

void cArMatrix::GetCellLayers(int x, int y, uint8_t* states, int8_t* costs) const
{
  // Either array may be null. The states are whole bytes, including the bits above the state
  // nibble.
  const size_t base = Address(x, y, 0);
  for (int l = 0; l < m_layers; ++l) {
    if (states)
      states[l] = m_cells[base + size_t(l)];
    if (costs)
      costs[l] = int8_t(m_cells[base + size_t(m_layers + l)]);
  }
}

bool cArMatrix::Clip(int& x1, int& y1, int& x2, int& y2) const
{
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, m_maxX);
  y2 = std::min(y2, m_maxY);
  return x1 <= x2 && y1 <= y2;
}

// The box as it is, or while a region is painted the parts of it in the region's tiles:
// only those hold marks to count.
template <class BoxWork> void cArMatrix::ForClippedBox(int x1, int y1, int x2, int y2, BoxWork cells)
{
  if (!m_clip) {
    cells(x1, y1, x2, y2);
    return;
  }
  // Expects a box already cut to the matrix, because its tile numbers index m_clip unchecked. The
  // work runs tile by tile, not row by row across the box.
  const int side = 1 << kArTileShift;
  for (int ty = y1 >> kArTileShift; ty <= y2 >> kArTileShift; ++ty)
    for (int tx = x1 >> kArTileShift; tx <= x2 >> kArTileShift; ++tx)
      if (m_clip[size_t(ty) * size_t(m_tileColumns) + size_t(tx)])
        cells(std::max(x1, tx * side), std::max(y1, ty * side), std::min(x2, tx * side + side - 1),
              std::min(y2, ty * side + side - 1));
}

template <class CellChange> void cArMatrix::ForBox(int x1, int y1, int x2, int y2, CellChange change)
{
  if (!Clip(x1, y1, x2, y2))
    return;
  auto cells = [&](int ax, int ay, int bx, int by) {
    for (int y = ay; y <= by; ++y)
      for (int x = ax; x <= bx; ++x) {
        const size_t address = Address(x, y, 0);
        uint8_t* cell = &m_cells[address];
        // Without notes the bytes are changed in place. With notes the change is tried on a copy
        // and written only if the byte differs, so unchanged cells cost no note.
        if (!m_noting) {
          for (int l = 0; l < m_layers; ++l)
            change(cell[l], x, y);
          continue;
        }
        for (int l = 0; l < m_layers; ++l) {
          uint8_t changed = cell[l];
          change(changed, x, y);
          if (changed != cell[l])
            Write(address + size_t(l)) = changed;
        }
      }
  };
  ForClippedBox(x1, y1, x2, y2, cells);
}

template <class CellChange>
void cArMatrix::ForMarkedBox(int x1, int y1, int x2, int y2, uint8_t marks, CellChange change)
{
  if (!Clip(x1, y1, x2, y2))
    return;
  const size_t cellBytes = size_t(2 * m_layers);
  // Repeats the marks in all eight bytes, so that one AND tests a whole word.
  const uint64_t wanted = uint64_t(marks) * 0x0101010101010101ull;
  auto cells = [&](int ax, int ay, int bx, int by) {
    for (int y = ay; y <= by; ++y) {
      const size_t row = Address(0, y, 0);
      const size_t from = Address(ax, y, 0), to = Address(bx, y, 0) + cellBytes;
      int next = ax;
      for (size_t a = from; a < to; a += 8) {
        // Most of a box holds no mark: four words without one are passed by together.
        if (a + 32 <= to) {
          uint64_t words[4], masks[4];
          std::memcpy(words, &m_cells[a], 32);
          std::memcpy(masks, &m_stateBytes[a - row], 32);
          if ((((words[0] & masks[0]) | (words[1] & masks[1]) | (words[2] & masks[2]) | (words[3] & masks[3])) &
               wanted) == 0) {
            // The loop adds another 8, which makes 32 bytes passed in total.
            a += 24;
            continue;
          }
        }
        // At the end of the range fewer than 8 bytes may be left; only those are read, and the
        // rest of word stays zero.
        const size_t n = std::min<size_t>(8, to - a);
        uint64_t word = 0, mask = 0;
        std::memcpy(&word, &m_cells[a], n);
        std::memcpy(&mask, &m_stateBytes[a - row], 8);
        if ((word & mask & wanted) == 0)
          continue;
        const int last = int((a + n - 1 - row) / cellBytes);
        // A word can end inside a cell, but a cell is handled whole. With three layers a cell has
        // 6 bytes, so bytes 0 to 7 touch cells 0 and 1; next then becomes 2, and the following
        // word does not handle cell 1 again.
        for (int x = std::max(next, int((a - row) / cellBytes)); x <= last; ++x) {
          const size_t address = row + size_t(x) * cellBytes;
          uint8_t* cell = &m_cells[address];
          for (int l = 0; l < m_layers; ++l) {
            if (!(cell[l] & marks))
              continue;
            if (!m_noting) {
              change(cell[l], x, y);
              continue;
            }
            uint8_t changed = cell[l];
            change(changed, x, y);
            if (changed != cell[l])
              Write(address + size_t(l)) = changed;
          }
        }
        next = last + 1;
      }
    }
  };
  ForClippedBox(x1, y1, x2, y2, cells);
}

void cArMatrix::AddCostBox(int x1, int y1, int x2, int y2, int l, int delta)
{
  if (delta == 0 || l < 0 || l >= m_layers || !Clip(x1, y1, x2, y2))
    return;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      AddCost(x, y, l, delta);
}

bool cArMatrix::TryMarkViaCell(int x, int y, int l)
{
  const size_t address = Address(x, y, l);
  const uint8_t state = m_cells[address] & 0x0F;
  // Only a free cell or a terminal takes the mark; any other state is left alone and answered with
  // false.
  if (state != 0 && state != kArTerminal)
    return false;
  Write(address) |= kArViaMark;
  return true;
}

uint8_t cArMatrix::PromoteTerminal(int x, int y, int l)
{
  // The caller gets the state from before the call, so 1 means that the cell was promoted just
  // now; other states are not changed.
  const uint8_t before = m_cells[Address(x, y, l)] & 0x0F;
  if (before == 1)
    SetCellState(x, y, l, kArTerminal);
  return before;
}

uint16_t cArMatrix::ProbeCell(int x, int y, int l, uint8_t mark)
{
  const size_t address = Address(x, y, l);
  const uint8_t state = m_cells[address];
  const uint8_t cost = m_cells[address + size_t(m_layers)];
  if ((state & 0x0F) == 0)
    Write(address) = uint8_t(state | mark);
  // Low byte the state as it was before the mark, high byte the raw cost: state 0x40 with cost -2
  // returns 0xFE40, although the cell itself now carries the mark.
  return uint16_t(state | (cost << 8));
}

void cArMatrix::ReadNeighbourhood(int x, int y, int l)
{
  tNeighbourhood& n = m_neighbourhood;
  // Cells on the rim lack some neighbours, so all states are reported as terminal and no address
  // outside the matrix is formed. The costs are not set in this case.
  if (x <= 0 || y <= 0 || x >= m_maxX || y >= m_maxY || l < 0 || l >= m_layers) {
    std::fill(std::begin(n.states), std::end(n.states), kArTerminal);
    std::fill(std::begin(n.layerStates), std::end(n.layerStates), kArTerminal);
    return;
  }
  // This order is the index into states and costs; the last entry, 8, is the cell itself.
  static const int offsets[9][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 0}};
  for (int i = 0; i < 9; ++i) {
    const size_t address = Address(x + offsets[i][0], y + offsets[i][1], l);
    n.states[i] = m_cells[address];
    n.costs[i] = int8_t(m_cells[address + size_t(m_layers)]);
  }
  GetCellLayers(x, y, n.layerStates, n.layerCosts);
}

void cArMatrix::ClearWaveStates(int x1, int y1, int x2, int y2)
{
  // Visit runs through whole stretches of a row and knows no tiles, so under a paint clip the
  // slower cell loop is used.
  if (m_clip) {
    ForBox(x1, y1, x2, y2, [](uint8_t& cell, int, int) {
      if ((cell & 0x0F) > kArTerminal)
        cell &= 0xF0;
    });
    return;
  }
  if (!Clip(x1, y1, x2, y2))
    return;
  const tArStateWords states(m_layers);
  auto clear = [&](size_t address) {
    // The state is tested again because Visit also hands over terminals, which must stay, and
    // bytes at the ends of the range whatever their state.
    const uint8_t cell = m_cells[address];
    if ((cell & 0x0F) > kArTerminal)
      Write(address) = uint8_t(cell & 0xF0);
    return true;
  };
  for (int y = y1; y <= y2; ++y)
    states.Visit(m_cells, Address(x1, y, 0), Address(x2, y, 0) + states.stride, clear);
}

bool cArMatrix::ResetWaveStates(const tStartCell& start)
{
  const size_t stride = size_t(2 * m_layers);
  // The reached cells become what the probe looks for, the old targets its starts;
  // a reached cell is no start itself.
  auto reset = [&](size_t address) {
    const uint8_t cell = m_cells[address];
    const uint8_t state = cell & 0x0F;
    if (state > kArTerminal) {
      Write(address) = uint8_t((cell & 0xF0) | kArTerminal);
    } else if (state == kArTerminal) {
      Write(address) = uint8_t((cell & 0xF0) | 1);
      // Turns the address back into a position. With two layers and rows of 16 cells, address 201
      // is cell 50, so x is 2, y is 3 and the layer 1.
      const size_t index = address / stride;
      // When start answers false the scan stops there, and the cells behind it keep their old
      // states.
      return start(int16_t(index % size_t(m_rowLength)), int16_t(index / size_t(m_rowLength)),
                   uint8_t(address % stride));
    }
    return true;
  };
  return tArStateWords(m_layers).Visit(m_cells, 0, m_cells.size(), reset);
}

namespace {

// One step down; a count at 3 whose overflow flag is set stays, as the object may
// never have been counted.
void CountDown(uint8_t& cell, int shift, bool overflow, bool& exact)
{
  const int count = (cell >> shift) & 3;
  if (count == 0)
    return;
  // A 3 may stand for more than three objects once an increment was lost, so it is not lowered and
  // exact tells the caller.
  if (count == 3 && overflow) {
    exact = false;
    return;
  }
  cell = uint8_t(cell - (1 << shift));
}

} // namespace

void cArMatrix::CountUp(uint8_t& cell, int shift, bool& overflow, int x, int y, uint8_t tileBit)
{
  // Each counter has two bits and stops at 3. Adding once more at shift 4 would turn 0x30 into
  // 0x40 and so change the counter at bit 6.
  if (((cell >> shift) & 3) == 3) {
    overflow = true;
    if (m_recordTileOverflow)
      m_tileOverflow[size_t(TileOf(x, y))] |= tileBit;
  } else {
    cell = uint8_t(cell + (1 << shift));
  }
}

void cArMatrix::CountObjects(int x1, int y1, int x2, int y2)
{
  // Wires are counted at bit 0 and vias at bit 4. The marks are erased with the counting, so a
  // cell painted several times by one object counts it once, and the next object starts without
  // marks.
  ForMarkedBox(x1, y1, x2, y2, kArWireMark | kArViaMark, [this](uint8_t& cell, int x, int y) {
    if (!(cell & (kArWireMark | kArViaMark)))
      return;
    if (cell & kArViaMark)
      CountUp(cell, 4, m_viaOverflow, x, y, kArTileViaOverflow);
    if (cell & kArWireMark)
      CountUp(cell, 0, m_wireOverflow, x, y, kArTileWireOverflow);
    cell &= uint8_t(~(kArWireMark | kArViaMark));
  });
}

bool cArMatrix::UncountObjects(int x1, int y1, int x2, int y2)
{
  bool exact = true;
  // Expects the same marks painted again that CountObjects once consumed. A false result does not
  // undo anything: the counters that could be lowered have been.
  ForMarkedBox(x1, y1, x2, y2, kArWireMark | kArViaMark, [this, &exact](uint8_t& cell, int, int) {
    if (!(cell & (kArWireMark | kArViaMark)))
      return;
    if (cell & kArViaMark)
      CountDown(cell, 4, m_viaOverflow, exact);
    if (cell & kArWireMark)
      CountDown(cell, 0, m_wireOverflow, exact);
    cell &= uint8_t(~(kArWireMark | kArViaMark));
  });
  return exact;
}

void cArMatrix::CountDiagonal(int x1, int y1, int x2, int y2)
{
  // The diagonal counter at bit 6 is fed by the via mark as well, so marks meant for CountObjects
  // must have been consumed before.
  ForMarkedBox(x1, y1, x2, y2, kArViaMark, [this](uint8_t& cell, int x, int y) {
    if (!(cell & kArViaMark))
      return;
    CountUp(cell, 6, m_diagonalOverflow, x, y, kArTileDiagonalOverflow);
    cell &= uint8_t(~kArViaMark);
  });
}

bool cArMatrix::UncountDiagonal(int x1, int y1, int x2, int y2)
{
  bool exact = true;
  ForMarkedBox(x1, y1, x2, y2, kArViaMark, [this, &exact](uint8_t& cell, int, int) {
    if (!(cell & kArViaMark))
      return;
    CountDown(cell, 6, m_diagonalOverflow, exact);
    cell &= uint8_t(~kArViaMark);
  });
  return exact;
}

void cArMatrix::ResetPaintedBox()
{
  // An empty box with its corners swapped: growing it by minimum and maximum gives exactly the
  // first area added.
  paintedX1 = paintedY1 = kArMatrixMaxIndex;
  paintedX2 = paintedY2 = 0;
}

void cArMatrix::SetLayerFlags(const cLayerSet& layers)
{
  for (int i = 0; i < 16; ++i)
    m_layerFlags[i] = layers.Contains(i) ? 1 : 0;
}

bool cArMatrix::KeepReference()
{
  try {
    m_reference = m_cells;
  } catch (const std::bad_alloc&) {
    // Without the copy m_reference is empty, and the tile methods that index it must not be
    // called.
    m_reference = std::vector<uint8_t>();
    return false;
  }
  return true;
}

template <class RowWork> void cArMatrix::ForTileRows(int tile, RowWork work) const
{
  const int x1 = (tile % m_tileColumns) << kArTileShift, y1 = (tile / m_tileColumns) << kArTileShift;
  // The last column and row of tiles are cut off at the matrix edge.
  const int x2 = std::min(m_maxX, x1 + (1 << kArTileShift) - 1), y2 = std::min(m_maxY, y1 + (1 << kArTileShift) - 1);
  const size_t bytes = RowBytes(x1, x2);
  for (int y = y1; y <= y2; ++y)
    if (!work(Address(x1, y, 0), bytes))
      return;
}

void cArMatrix::MarkChangedTiles(std::vector<uint8_t>& tiles) const
{
  tiles.resize(size_t(TileCount()), 0);
  for (int tile = 0; tile < TileCount(); ++tile) {
    // Marks add up over several calls: a tile already set is neither compared nor cleared.
    if (tiles[size_t(tile)])
      continue;
    ForTileRows(tile, [&](size_t address, size_t bytes) {
      if (std::memcmp(&m_cells[address], &m_reference[address], bytes) == 0)
        return true;
      tiles[size_t(tile)] = 1;
      return false;
    });
  }
}

void cArMatrix::ClearTiles(const std::vector<uint8_t>& tiles)
{
  // The memset below leaves no notes, so the saved state is copied first.
  if (m_noting)
    CopyNotedSnapshot();
  for (int tile = 0; tile < TileCount(); ++tile)
    if (tiles[size_t(tile)])
      ForTileRows(tile, [&](size_t address, size_t bytes) {
        std::memset(&m_cells[address], 0, bytes);
        return true;
      });
}

void cArMatrix::KeepReferenceTiles(const std::vector<uint8_t>& tiles)
{
  for (int tile = 0; tile < TileCount(); ++tile)
    if (tiles[size_t(tile)])
      ForTileRows(tile, [&](size_t address, size_t bytes) {
        // Only these tiles of the reference are renewed; a later MarkChangedTiles then compares
        // them with their present content.
        std::memcpy(&m_reference[address], &m_cells[address], bytes);
        return true;
      });
}

void cArMatrix::SetPaintClip(const uint8_t* tiles)
{
  // Only the pointer is kept, so the array must outlive the clip. The sums are built once here and
  // do not follow later changes to it.
  m_clip = tiles;
  if (!tiles)
    return;
  const int columns = m_tileColumns + 1;
  m_clipSums.assign(size_t(columns) * size_t(m_tileRows + 1), 0);
  // Each entry counts the marked tiles above and to the left, with a row and column of zeros in
  // front. For 2 by 2 marked tiles the last entry is 1 + 2 + 2 - 1 = 4.
  for (int ty = 0; ty < m_tileRows; ++ty)
    for (int tx = 0; tx < m_tileColumns; ++tx)
      m_clipSums[size_t(ty + 1) * columns + size_t(tx + 1)] =
          (tiles[size_t(ty) * m_tileColumns + size_t(tx)] != 0) + m_clipSums[size_t(ty) * columns + size_t(tx + 1)] +
          m_clipSums[size_t(ty + 1) * columns + size_t(tx)] - m_clipSums[size_t(ty) * columns + size_t(tx)];
}

bool cArMatrix::BoxWritable(int x1, int y1, int x2, int y2) const
{
  if (m_recorder || !m_clip)
    return true;
  if (!Clip(x1, y1, x2, y2))
    return false;
  const size_t columns = size_t(m_tileColumns + 1);
  const int tx1 = x1 >> kArTileShift, ty1 = y1 >> kArTileShift;
  const int tx2 = (x2 >> kArTileShift) + 1, ty2 = (y2 >> kArTileShift) + 1;
  // Four look-ups count the marked tiles under the box, whatever its size. For the last tile of
  // that example: 4 - 2 - 2 + 1 = 1.
  const int32_t marked = m_clipSums[size_t(ty2) * columns + size_t(tx2)] - m_clipSums[size_t(ty1) * columns + size_t(tx2)] -
                         m_clipSums[size_t(ty2) * columns + size_t(tx1)] + m_clipSums[size_t(ty1) * columns + size_t(tx1)];
  return marked > 0;
}

void cArMatrix::BeginTileOverflow(const std::vector<uint8_t>* tiles)
{
  // Only the tiles about to be counted anew lose their bits; the others keep theirs, so
  // EndTileOverflow can still judge the whole matrix.
  for (int tile = 0; tile < TileCount(); ++tile)
    if (!tiles || (*tiles)[size_t(tile)])
      m_tileOverflow[size_t(tile)] = 0;
  m_recordTileOverflow = true;
}

void cArMatrix::EndTileOverflow()
{
  m_recordTileOverflow = false;
  uint8_t all = 0;
  for (uint8_t bits : m_tileOverflow)
    all |= bits;
  // The flags are replaced, not added to, so one drops again once no tile reports that overflow.
  m_wireOverflow = (all & kArTileWireOverflow) != 0;
  m_viaOverflow = (all & kArTileViaOverflow) != 0;
  m_diagonalOverflow = (all & kArTileDiagonalOverflow) != 0;
}

bool cArMatrix::SaveMatrixParams(cFile& file) const
{
  // The order via, wire, diagonal is part of the file layout and must match LoadMatrixParams.
  const uint8_t flags[3] = {m_viaOverflow, m_wireOverflow, m_diagonalOverflow};
  return file.Write(&m_lastLayer, 1, 1) && file.Write(m_layerFlags, 1, 16) && file.Write(flags, 1, 3);
}

bool cArMatrix::LoadMatrixParams(cFile& file)
{
  uint8_t flags[3];
  if (!(file.Read(&m_lastLayer, 1, 1) && file.Read(m_layerFlags, 1, 16) && file.Read(flags, 1, 3)))
    return false;
  // Any byte other than 0 counts as set. The three flags change only after all reads have
  // succeeded.
  m_viaOverflow = flags[0] != 0;
  m_wireOverflow = flags[1] != 0;
  m_diagonalOverflow = flags[2] != 0;
  return true;
}
